// SPDX-License-Identifier: MIT
#include "win32/twips.h"

#include <gtest/gtest.h>

namespace trevanic::win32 {
namespace {

struct TwipsCase {
    float twips;
    unsigned dpi;
    int pixels;
};

// Main window client area and file box widths at 96, 120 and 144 DPI; halves round away from zero.
const TwipsCase kTwipsCases[] = {
    {5325, 96, 355},  {2190, 96, 146},  {3615, 96, 241},  {2775, 96, 185}, {15, 96, 1},      {5325, 144, 533},
    {2190, 144, 219}, {3615, 144, 362}, {2775, 144, 278}, {15, 144, 2},    {5325, 120, 444}, {0, 144, 0},
};

// The expected values follow twips × dpi / 1440. For example, 5325 × 96 / 1440 gives 355, and 5325
// × 144 / 1440 gives 532.5, which rounds away from zero to 533.
TEST(Twips, TurnIntoPixelsWithTheWindowsDpi) {
    for (const auto& c : kTwipsCases)
        EXPECT_EQ(PixelsFromTwips(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " DPI";
}

TEST(Twips, WindowPositionsComeBackAsWholeTwips) {
    EXPECT_FLOAT_EQ(TwipsFromPixels(100, 96), 1500);
    EXPECT_FLOAT_EQ(TwipsFromPixels(150, 144), 1500);
    // 237 pixels at 120 DPI converted to twips and back must give 237 again.
    EXPECT_EQ(PixelsFromTwips(TwipsFromPixels(237, 120), 120), 237);
}

TEST(Twips, FontPointsBecomeCharacterHeights) {
    // Points × dpi / 72: 8.25 × 96 / 72 gives 11, and 12 × 144 / 72 gives 24.
    EXPECT_EQ(PixelsFromPoints(8.25f, 96), 11);
    EXPECT_EQ(PixelsFromPoints(12, 96), 16);
    EXPECT_EQ(PixelsFromPoints(12, 144), 24);
}

} // namespace
} // namespace trevanic::win32
