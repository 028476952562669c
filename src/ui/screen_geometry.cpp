// SPDX-License-Identifier: MIT
#include "ui/screen_geometry.h"

#include <algorithm>
#include <cmath>

namespace trevanic {

namespace {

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
    if (!IsFinite(window) || window.width <= 0 || window.height <= 0)
        return false;
    const double area = window.width * window.height;
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const ScreenRect& screen) {
        const double shared = Overlap(window.left, window.width, screen.left, screen.width) *
                              Overlap(window.top, window.height, screen.top, screen.height);
        return shared * 2 >= area;
    });
}

ScreenRect CentredInside(const ScreenRect& owner, double width, double height, const ScreenRect& workArea) {
    double left = owner.left + (owner.width - width) / 2;
    double top = owner.top + (owner.height - height) / 2;
    left = std::max(workArea.left, std::min(left, workArea.left + workArea.width - width));
    top = std::max(workArea.top, std::min(top, workArea.top + workArea.height - height));
    return {std::round(left), std::round(top), width, height};
}

namespace {

double Clamped(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

} // namespace

ScreenRect BesideInside(const ScreenRect& owner, double width, double height, const ScreenRect& workArea) {
    const double areaRight = workArea.left + workArea.width;
    const double areaBottom = workArea.top + workArea.height;
    const double top = Clamped(owner.top, workArea.top, areaBottom - height);
    const double left = Clamped(owner.left, workArea.left, areaRight - width);
    const double roomRight = areaRight - (owner.left + owner.width);
    const double roomLeft = owner.left - workArea.left;
    const double roomBelow = areaBottom - (owner.top + owner.height);
    if (roomRight >= width)
        return {std::round(owner.left + owner.width), std::round(top), width, height};
    if (roomLeft >= width)
        return {std::round(owner.left - width), std::round(top), width, height};
    if (roomBelow >= height)
        return {std::round(left), std::round(owner.top + owner.height), width, height};
    if (roomBelow * width >= std::max(roomRight, roomLeft) * height)
        return {std::round(left), std::round(areaBottom - height), width, height};
    const double sideLeft = roomRight >= roomLeft ? areaRight - width : workArea.left;
    return {std::round(Clamped(sideLeft, workArea.left, areaRight - width)), std::round(top), width, height};
}

} // namespace trevanic
