// SPDX-License-Identifier: MIT
#pragma once

#include <span>

namespace trevanic {

// A rectangle on the desktop, in whatever unit the caller uses for all of them (twips for the
// presenter, pixels for a shell).
struct ScreenRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// A window can be reached and moved when at least half of it lies on one screen's work area;
// anything less (a screen that was unplugged, a position from a damaged settings file, a number
// too large for the platform) is not a place to open it.
bool IsMostlyOnAScreen(const ScreenRect& window, std::span<const ScreenRect> workAreas);

// A window of the given size centred over its owner, moved inside the work area so that all of
// it can be seen; its top left corner wins when it is larger than the area.
ScreenRect CentredInside(const ScreenRect& owner, double width, double height, const ScreenRect& workArea);

// A window beside its owner, so that the owner stays in sight: to its right, else to its left,
// else below it, top or left edges aligned, all of it inside the work area. It takes the size it
// would like where that fits, and gives up width (or height below) down to its least size to stand
// beside rather than over the owner. Without room on any side it keeps its size and stands at the
// side with the most room, covering as little as it can.
ScreenRect BesideInside(const ScreenRect& owner, double width, double height, const ScreenRect& workArea,
                        double leastWidth = 0, double leastHeight = 0);

} // namespace trevanic
