// SPDX-License-Identifier: MIT
#include "settings/position_text.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

TEST(PositionText, WritesWholeTwipsAsPlainNumbersAndReadsThemBack) {
    // Negative and fractional values must read back to the exact same float, not just a close one.
    for (const float twips : {2400.0f, 15.0f, 1.0f, 12345.0f, 2400.5f, -300.0f}) {
        const std::string text = FormatPosition(twips);
        EXPECT_EQ(ParsePosition(text), twips) << text;
    }
    // A whole number is written with no decimal point or trailing zeros.
    EXPECT_EQ(FormatPosition(2400.0f), "2400");
}

TEST(PositionText, IgnoresTextThatIsNotANumber) {
    // Spaces around a number are accepted, but trailing letters, text that is only spaces, nan,
    // inf, and 1e99 (beyond float range) give no value.
    const std::pair<std::string_view, std::optional<float>> cases[] = {
        {"", std::nullopt},    {"abc", std::nullopt},  {"12abc", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"1e99", std::nullopt}, {" 2400 ", 2400.0f},     {"-15", -15.0f},
        {"  ", std::nullopt},  {"2400.25", 2400.25f},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParsePosition(text), value) << '"' << text << '"';
}

} // namespace
} // namespace trevanic
