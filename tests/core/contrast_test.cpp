// SPDX-License-Identifier: MIT
#include "ui/contrast.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

const Colour kLightWindow = MakeColour(0xF0, 0xF0, 0xF0); // the usual light theme's window
const Colour kDarkWindow = MakeColour(0x2D, 0x2D, 0x2D);  // a dark theme's window
const Colour kBlackWindow = MakeColour(0, 0, 0);

TEST(Contrast, MeasuresAsWcagDoes) {
    EXPECT_NEAR(ContrastRatio(kBlack, MakeColour(255, 255, 255)), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(kRed, kRed), 1.0, 0.001);
    EXPECT_NEAR(ContrastRatio(kRed, MakeColour(255, 255, 255)), 4.0, 0.01);
}

// The verdict colours stay as they are on the light palette, and become readable on a dark one.
TEST(Contrast, VerdictColoursAreReadableOnEitherPalette) {
    for (const Colour verdict : {kDarkGreen, kRed}) {
        EXPECT_EQ(ReadableOn(verdict, kLightWindow), verdict);
        EXPECT_LT(ContrastRatio(verdict, kDarkWindow), kReadableContrast) << "the problem this mends";
        for (const Colour dark : {kDarkWindow, kBlackWindow}) {
            const Colour readable = ReadableOn(verdict, dark);
            EXPECT_GE(ContrastRatio(readable, dark), kReadableContrast) << std::hex << readable;
            // Still the same hue: its strongest channel stays the strongest.
            EXPECT_EQ(verdict == kRed ? RedOf(readable) : GreenOf(readable),
                      std::max({RedOf(readable), GreenOf(readable), BlueOf(readable)}));
        }
    }
}

} // namespace
} // namespace trevanic
