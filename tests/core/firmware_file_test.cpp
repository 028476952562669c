// SPDX-License-Identifier: MIT
#include "files/firmware_file.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// Each row gives a full path and the title the dialog reported for it, then the folder and name
// that SplitChosenFile must produce from that pair.
struct SplitCase {
    std::string fullPath;
    std::string title;
    std::string folder;
    std::string name;
};

// The folder is the path with the title and one separator cut off its end, so "C:\\blink.hex"
// gives "C:" and "/blink.hex" gives "". The name equals the title in every row, including the last
// one, where the title is longer than the path and no folder can be cut.
TEST(SplitChosenFile, CutsTheFolderAtTheTitleAndKeepsTheTitleWhole) {
    const SplitCase cases[] = {
        {"C:\\fw\\abc.hex", "abc.hex", "C:\\fw", "abc.hex"},
        {"C:\\fw\\my fw v2.bin", "my fw v2.bin", "C:\\fw", "my fw v2.bin"},
        {"C:\\fw\\a b c d.hex", "a b c d.hex", "C:\\fw", "a b c d.hex"},
        {"C:\\blink.hex", "blink.hex", "C:", "blink.hex"},
        {"/home/ann/fw/blink.hex", "blink.hex", "/home/ann/fw", "blink.hex"},
        {"/blink.hex", "blink.hex", "", "blink.hex"},
        {"/home/ann/Übungen/grün.hex", "grün.hex", "/home/ann/Übungen", "grün.hex"},
        {"weird", "longer than the path", "", "longer than the path"},
    };
    for (const auto& c : cases) {
        const auto file = SplitChosenFile(c.fullPath, c.title);
        EXPECT_EQ(file.fileFolder, c.folder) << c.fullPath;
        EXPECT_EQ(file.fileName, c.name) << c.fullPath;
    }
}

// In these rows only the lower-case "master_" with its underscore gives "0x1000", and it may
// appear after a prefix as in "lora_master_v3.bin". Upper case, a hyphen in place of the
// underscore, and empty text all give "0x0000".
TEST(DefaultStartAddress, FollowsTheMasterNamingConvention) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"master_v2_1.bin", "0x1000"},
        {"lora_master_v3.bin", "0x1000"},
        {"MASTER_V2.bin", "0x0000"},
        {"master-v2.bin", "0x0000"},
        {"", "0x0000"},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(DefaultStartAddress(text), address) << text;
}

} // namespace
} // namespace trevanic
