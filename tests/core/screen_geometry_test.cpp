// SPDX-License-Identifier: MIT
#include "ui/screen_geometry.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace trevanic
