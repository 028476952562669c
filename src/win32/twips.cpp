// SPDX-License-Identifier: MIT
#include "win32/twips.h"

#include <cmath>

namespace trevanic::win32 {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kPointsPerInch = 72;

} // namespace

// 1440 twips at 96 DPI give 1440 × 96 / 1440 = 96 pixels; lround rounds halves away from zero.
int PixelsFromTwips(float twips, unsigned dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

float TwipsFromPixels(int pixels, unsigned dpi) {
    // No rounding here, so one pixel at 96 DPI gives exactly 15 twips.
    return static_cast<float>(pixels * kTwipsPerInch / dpi);
}

// 9 points at 96 DPI make 9 × 96 / 72 = 12 pixels.
int PixelsFromPoints(float points, unsigned dpi) {
    return static_cast<int>(std::lround(points * dpi / kPointsPerInch));
}

} // namespace trevanic::win32
