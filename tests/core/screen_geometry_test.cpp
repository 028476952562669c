// SPDX-License-Identifier: MIT
#include "ui/screen_geometry.h"

#include <gtest/gtest.h>

#include <string_view>

namespace trevanic {
namespace {

// A 1920 x 1080 screen with a 40-pixel task bar at the bottom.
const ScreenRect kWorkArea{0, 0, 1920, 1040};

TEST(CentredInside, CentresOverTheOwnerAndStaysOnTheScreen) {
    const struct {
        const char* name;
        ScreenRect owner;
        double width, height;
        ScreenRect expected;
    } cases[] = {
        {"in the middle", {800, 400, 400, 200}, 200, 100, {900, 450, 200, 100}},
        {"owner at the left edge", {-150, 400, 400, 200}, 600, 100, {0, 450, 600, 100}},
        {"owner at the right edge", {1700, 400, 400, 200}, 600, 100, {1320, 450, 600, 100}},
        {"owner at the top", {800, -120, 400, 200}, 200, 400, {900, 0, 200, 400}},
        {"owner over the task bar", {800, 950, 400, 200}, 200, 300, {900, 740, 200, 300}},
        {"half pixels are rounded", {0, 0, 401, 201}, 200, 100, {101, 51, 200, 100}},
        // Larger than the area: the top left corner stays in reach, where its title bar is.
        {"larger than the area", {800, 400, 400, 200}, 2500, 1500, {0, 0, 2500, 1500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredInside(c.owner, c.width, c.height, kWorkArea), c.expected) << c.name;
}

TEST(CentredInside, FollowsAWorkAreaThatDoesNotStartAtZero) {
    const ScreenRect secondScreen{1920, -200, 1280, 1024};
    EXPECT_EQ(CentredInside({1800, -300, 400, 200}, 300, 100, secondScreen),
              (ScreenRect{1920, -200, 300, 100}));
}

// The console stands beside the main window, which it must not hide while a run is watched.
TEST(BesideInside, KeepsTheOwnerInSight) {
    const struct {
        const char* name;
        ScreenRect owner;
        ScreenRect expected;
    } cases[] = {
        {"room on the right", {100, 200, 360, 180}, {460, 200, 720, 440}},
        {"owner at the right edge: left", {1500, 200, 360, 180}, {780, 200, 720, 440}},
        {"owner in the middle of a narrow area: below", {600, 100, 360, 180}, {580, 280, 720, 440}},
        {"owner low on the screen: raised to fit", {100, 900, 360, 180}, {460, 600, 720, 440}},
        {"owner partly off the right edge, room left", {1700, 200, 360, 180}, {980, 200, 720, 440}},
    };
    const ScreenRect wide{0, 0, 1920, 1040};
    const ScreenRect narrow{0, 0, 1300, 1040};
    for (const auto& c : cases) {
        const ScreenRect& area =
            std::string_view(c.name).find("narrow") != std::string_view::npos ? narrow : wide;
        EXPECT_EQ(BesideInside(c.owner, 720, 440, area), c.expected) << c.name;
    }
}

// On a small screen it gives up size to stand beside rather than over the main window.
TEST(BesideInside, GivesUpSizeToStandBeside) {
    const ScreenRect laptop{0, 0, 1280, 800};
    // The main window in the middle: 463 pixels to its left, 462 to its right, 317 below.
    const ScreenRect owner{463, 337, 355, 146};
    EXPECT_EQ(BesideInside(owner, 720, 440, laptop, 400, 300), (ScreenRect{0, 337, 463, 440}));
    // Too narrow beside, but high enough below.
    EXPECT_EQ(BesideInside(owner, 720, 440, laptop, 500, 300), (ScreenRect{463, 483, 720, 317}));
}

TEST(BesideInside, WithoutRoomCoversAsLittleAsItCan) {
    const ScreenRect small{0, 0, 1024, 600};
    // A main window in the middle of a small screen: more room on the right than below.
    const ScreenRect placed = BesideInside({300, 200, 360, 180}, 720, 440, small);
    EXPECT_EQ(placed, (ScreenRect{304, 160, 720, 440}));
    // Always inside the area.
    EXPECT_GE(placed.left, 0);
    EXPECT_LE(placed.left + placed.width, 1024);
}

} // namespace
} // namespace trevanic
