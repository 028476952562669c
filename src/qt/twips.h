// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace trevanic::qt {

// Window geometry is given in twips; Qt works in device-independent pixels, 15 twips each.
inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) {
    return twips / kTwipsPerPixel;
}

inline int PixelsFromTwips(float twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline float TwipsFromPixels(int pixels) {
    return static_cast<float>(pixels * kTwipsPerPixel);
}

} // namespace trevanic::qt
