// SPDX-License-Identifier: MIT
#include "settings/ini_scan.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

TEST(IniScanTest, FindsTheSectionsValuesWhereTheStrictReaderStumbles) {
    const struct {
        const char* name;
        std::string text;
        int keyLines;
        Values values;
    } cases[] = {
        {"clean",
         "[Properties]\nPath=/home/me/fw\nFile=blink.hex\n",
         2,
         {{"Path", "/home/me/fw"}, {"File", "blink.hex"}}},
        {"a stray quote before the section",
         "[General]\nx=\"unterminated\n[Properties]\nPath=/fw\nFile=a b.hex\n",
         3,
         {{"Path", "/fw"}, {"File", "a b.hex"}}},
        {"junk, comments and blank lines",
         "\x01\x02garbage\xff\n; note\n\n[Properties]\r\nCom = ttyUSB0 \r\n=x\n",
         1,
         {{"Com", "ttyUSB0"}}},
        {"quoted values", "[Properties]\nPath=\"/home/me/my fw\"\n", 1, {{"Path", "/home/me/my fw"}}},
        {"other sections only count", "[Other]\nPath=/elsewhere\n", 1, {}},
        {"no line break at the end", "[Properties]\nFile=x.hex", 1, {{"File", "x.hex"}}},
    };
    for (const auto& c : cases) {
        const IniScan scan = ScanIni(c.text, "Properties");
        EXPECT_EQ(scan.keyLines, c.keyLines) << c.name;
        EXPECT_EQ(scan.values, c.values) << c.name;
    }
}

} // namespace
} // namespace trevanic
