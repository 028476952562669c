// SPDX-License-Identifier: MIT
#pragma once

#include "ui/colour.h"

#include <array>

namespace trevanic {

// One horizontal stripe of the About window's gradient, in client pixels.
struct FadeBand {
    int left;
    int top;
    int right;
    int bottom;
    Colour colour;

    bool operator==(const FadeBand&) const = default;
};

inline constexpr int kFadeBandCount = 64;

// The stripes that blend colStart at the top towards colEnd over a client area. The sums run in
// single precision and round half to even, so the stripes match the drawing pixel for pixel; the
// last stripe carries 63 steps of the blend, not colEnd itself.
std::array<FadeBand, kFadeBandCount> FadeBands(int clientWidth, int clientHeight, Colour colStart,
                                               Colour colEnd);

} // namespace trevanic
