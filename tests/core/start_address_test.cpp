// SPDX-License-Identifier: MIT
#include "upload/start_address.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// Each row pairs an input with its expected result, and std::nullopt means the text must be
// refused. The rows cover hex, octal and binary prefixes, underscores only between digits,
// surrounding whitespace, and the 32-bit ceiling: 0xFFFFFFFF passes while 0x100000000 and
// 4294967296 fail.
TEST(ParseStartAddress, ReadsTheNumbersEsptoolTakes) {
    const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
        {"0x0000", 0},
        {"0x1000", 0x1000},
        {"0X10000", 0x10000},
        {"0x1a0F", 0x1A0F},
        {"65536", 65536},
        {"0", 0},
        {"000", 0},
        {" 0x1000\t", 0x1000},
        {"0x1_0000", 0x10000},
        {"0x_10", 0x10},
        {"1_000", 1000},
        {"0o20", 16},
        {"0b101", 5},
        {"0xFFFFFFFF", 0xFFFFFFFF},
        // Python refuses a decimal with a leading zero instead of reading it as octal.
        {"010", std::nullopt},
        {"0x100000000", std::nullopt},
        {"4294967296", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x", std::nullopt},
        {"abc", std::nullopt},
        {"0x1000 0x2000", std::nullopt},
        {"0x1G", std::nullopt},
        {"-1", std::nullopt},
        {"0b102", std::nullopt},
        {"1__0", std::nullopt},
        {"_10", std::nullopt},
        {"10_", std::nullopt},
        {"0x0x10", std::nullopt},
    };
    // The quoted text goes into the failure message, so a failing row names its input, whitespace
    // included.
    for (const auto& [text, address] : cases)
        EXPECT_EQ(ParseStartAddress(text), address) << '"' << text << '"';
}

} // namespace
} // namespace trevanic
