// SPDX-License-Identifier: MIT
#include "ui/screen_geometry.h"

#include <algorithm>
#include <cmath>

namespace trevanic {

namespace {

// Length of the overlap of the ranges start..start+length and areaStart..areaStart+areaLength, or
// zero when they do not meet. For example, 100..300 against 200..500 gives 300 - 200 = 100, and
// 100..150 against 200..500 gives max(0, -50) = 0.
double Overlap(double start, double length, double areaStart, double areaLength) {
    const double low = std::max(start, areaStart);
    const double high = std::min(start + length, areaStart + areaLength);
    return std::max(0.0, high - low);
}

bool IsFinite(const ScreenRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

bool IsMostlyOnAScreen(const ScreenRect& window, std::span<const ScreenRect> workAreas) {
    // A NaN or infinite field, or a zero or negative size, is rejected before any area is
    // multiplied. With no work areas, any_of returns false.
    if (!IsFinite(window) || window.width <= 0 || window.height <= 0)
        return false;
    const double area = window.width * window.height;
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const ScreenRect& screen) {
        // The shared area is the horizontal overlap times the vertical one, checked against one
        // screen at a time; parts on two screens are never added together. A 400 x 300 window
        // (area 120000) needs at least 60000 on a single screen.
        const double shared = Overlap(window.left, window.width, screen.left, screen.width) *
                              Overlap(window.top, window.height, screen.top, screen.height);
        return shared * 2 >= area;
    });
}

ScreenRect CentredInside(const ScreenRect& owner, double width, double height, const ScreenRect& workArea) {
    // Centring: an owner at left 100, width 800, and a window of width 400 give 100 + (800 - 400)
    // / 2 = 300.
    double left = owner.left + (owner.width - width) / 2;
    double top = owner.top + (owner.height - height) / 2;
    // min pulls the right edge inside first, then max pulls the left edge back, so max wins when
    // the window is wider than the area. With an area of 0..1000, left 800 and width 400, min(800,
    // 600) = 600.
    left = std::max(workArea.left, std::min(left, workArea.left + workArea.width - width));
    top = std::max(workArea.top, std::min(top, workArea.top + workArea.height - height));
    // Only the position is rounded; the width and height pass through as given.
    return {std::round(left), std::round(top), width, height};
}

namespace {

// max is applied last, so low wins when low is greater than high.
double Clamped(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

} // namespace

ScreenRect BesideInside(const ScreenRect& owner, double width, double height, const ScreenRect& workArea,
                        double leastWidth, double leastHeight) {
    const double areaRight = workArea.left + workArea.width;
    const double areaBottom = workArea.top + workArea.height;
    const double ownerRight = owner.left + owner.width;
    const double ownerBottom = owner.top + owner.height;
    // Top aligned with the owner's top and left with the owner's left, each clamped so the far
    // edge stays inside the area.
    const double top = std::round(Clamped(owner.top, workArea.top, areaBottom - height));
    const double left = std::round(Clamped(owner.left, workArea.left, areaRight - width));
    // Candidate positions: right starts at the owner's right edge, toTheLeft ends at the owner's
    // left edge, and below starts at the owner's bottom edge.
    const auto right = [&](double w) { return ScreenRect{std::round(ownerRight), top, w, height}; };
    const auto toTheLeft = [&](double w) { return ScreenRect{std::round(owner.left - w), top, w, height}; };
    const auto below = [&](double h) { return ScreenRect{left, std::round(ownerBottom), width, h}; };

    // Room on each side; it is negative where the owner reaches past that edge of the area.
    const double roomRight = areaRight - ownerRight;
    const double roomLeft = owner.left - workArea.left;
    const double roomBelow = areaBottom - ownerBottom;
    // The full size is tried right, then left, then below, and the first side that fits wins.
    if (roomRight >= width)
        return right(width);
    if (roomLeft >= width)
        return toTheLeft(width);
    if (roomBelow >= height)
        return below(height);
    // For example, a 500 wide window with leastWidth 300, 350 free on the right and 200 on the
    // left fits nowhere whole, so it stands on the right with width 350. A leastWidth of 0 turns
    // this step off.
    const double side = std::max(roomRight, roomLeft);
    if (leastWidth > 0 && side >= leastWidth)
        return roomRight >= roomLeft ? right(side) : toTheLeft(side);
    // Below, the window takes all of roomBelow as its height, and only when leastHeight is
    // positive.
    if (leastHeight > 0 && roomBelow >= leastHeight)
        return below(roomBelow);
    // No room anywhere: over the owner where it hides the least of it.
    if (roomBelow * width >= side * height)
        return {left, std::round(areaBottom - height), width, height};
    // Reached when roomBelow * width is less than side * height. The window keeps its size against
    // the area edge on the roomier side, then is clamped so that a window wider than the area
    // starts at the area's left.
    const double sideLeft = roomRight >= roomLeft ? areaRight - width : workArea.left;
    return {std::round(Clamped(sideLeft, workArea.left, areaRight - width)), top, width, height};
}

} // namespace trevanic
