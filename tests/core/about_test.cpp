// SPDX-License-Identifier: MIT
#include "ui/about_text.h"
#include "ui/fade_bands.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// The version parts 1, 0, 1 become "1.0.1"; the caption is the name and that version, while the
// about text adds the build comments and joins its lines with CRLF, blank lines included.
TEST(AboutText, ReadsLineByLineWithCrLf) {
    const ApplicationFacts facts{"Trevanic",       1, 0, 1, "20230606 20240103", "(c) the authors",
                                 "org.example.App"};
    EXPECT_EQ(WindowCaption(facts), "Trevanic 1.0.1");
    EXPECT_EQ(AboutText(facts),
              "Trevanic 1.0.1 built 20230606 20240103\r\n\r\nutility for upload firmware\r\n"
              "'avrdude' and 'esptools' based\r\n\r\n(c) the authors");
}

TEST(AboutText, TheBuildSuppliesTheApplicationFacts) {
    EXPECT_EQ(WindowCaption(kApplicationFacts), "Trevanic 1.0.1");
    EXPECT_EQ(kApplicationFacts.comments, "20230606 20240103");
    EXPECT_FALSE(kApplicationFacts.legalNotice.empty());
    EXPECT_EQ(kApplicationFacts.desktopId, "io.github.trevanic.Trevanic");
}

// Sixty-four bands split 160 rows at multiples of 2.5; the expected rows show 2.5 going down to 2
// and 7.5 going up to 8, so halves round to the even row, and every band spans the full width.
TEST(FadeBands, SplitsA300By160AreaIntoRoundedBands) {
    const auto bands = FadeBands(300, 160, kBlue, kBlack);
    const std::pair<int, int> firstRows[] = {{0, 2}, {2, 5}, {5, 8}, {8, 10}};
    for (std::size_t i = 0; i < std::size(firstRows); ++i) {
        EXPECT_EQ(bands[i].top, firstRows[i].first) << "band " << i + 1;
        EXPECT_EQ(bands[i].bottom, firstRows[i].second) << "band " << i + 1;
    }
    for (const auto& band : bands) {
        EXPECT_EQ(band.left, 0);
        EXPECT_EQ(band.right, 300);
    }
}

// Blue falls by 255/64 per band from 255: band 33 is 255 - 32 × 3.98 = 127.5, rounded to 128, and
// band 64 stops at about 4, one step short of black.
TEST(FadeBands, BlendsBlueTowardsBlackWithoutReachingIt) {
    const auto bands = FadeBands(300, 160, kBlue, kBlack);
    const std::pair<int, int> blueOfBand[] = {{1, 255},  {2, 251}, {3, 247}, {4, 243},
                                              {33, 128}, {63, 8},  {64, 4}};
    for (const auto& [band, blue] : blueOfBand)
        EXPECT_EQ(bands[band - 1].colour, MakeColour(0, 0, blue)) << "band " << band;
}

// Every height from 0 up is tiled exactly; even a height of 0 must yield at least one band,
// because front() and back() are read.
TEST(FadeBands, CoverEveryHeightWithoutGapsOrOverlaps) {
    for (int height = 0; height <= 1200; ++height) {
        const auto bands = FadeBands(313, height, kBlue, kBlack);
        ASSERT_EQ(bands.front().top, 0) << height;
        ASSERT_EQ(bands.back().bottom, height) << height;
        for (std::size_t i = 1; i < bands.size(); ++i)
            ASSERT_EQ(bands[i].top, bands[i - 1].bottom) << height << " band " << i + 1;
    }
}

TEST(FadeBands, BlendsEveryChannelInEitherDirection) {
    const auto bands = FadeBands(10, 64, MakeColour(0, 200, 64), MakeColour(255, 0, 64));
    EXPECT_EQ(bands.front().colour, MakeColour(0, 200, 64));
    // 63 steps of (0 - 255) / 64 and (200 - 0) / 64.
    EXPECT_EQ(bands.back().colour, MakeColour(251, 3, 64));
}

} // namespace
} // namespace trevanic
