// SPDX-License-Identifier: MIT
#include "ui/fade_bands.h"

#include <algorithm>
#include <cmath>

namespace trevanic {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfToEven(float value) {
    const float below = std::floor(value);
    const float fraction = value - below;
    float rounded = below;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f))
        rounded += 1.0f;
    return static_cast<int>(rounded);
}

// Clamped because the summed channel can drift just past 0 or 255.
int ChannelValue(float value) {
    return std::clamp(RoundHalfToEven(value), 0, 255);
}

} // namespace

std::array<FadeBand, kFadeBandCount> FadeBands(int clientWidth, int clientHeight, Colour colStart,
                                               Colour colEnd) {
    constexpr float kBands = static_cast<float>(kFadeBandCount);
    // Height 100 gives a step of 1.5625 pixels per band.
    const float step = static_cast<float>(clientHeight) / kBands;
    float red = static_cast<float>(RedOf(colStart));
    float green = static_cast<float>(GreenOf(colStart));
    float blue = static_cast<float>(BlueOf(colStart));
    // Start minus end, subtracted once per band, so band 63 carries 63 steps.
    const float redStep = static_cast<float>(RedOf(colStart) - RedOf(colEnd)) / kBands;
    const float greenStep = static_cast<float>(GreenOf(colStart) - GreenOf(colEnd)) / kBands;
    const float blueStep = static_cast<float>(BlueOf(colStart) - BlueOf(colEnd)) / kBands;

    std::array<FadeBand, kFadeBandCount> bands{};
    float y = 0.0f;
    int top = 0;
    // With step 1.5625 the first band covers 0..2 and the next 2..3; each top is rounded from the
    // same running sum as the bottom before it, so bands meet without gaps.
    int bottom = RoundHalfToEven(step);
    for (auto& band : bands) {
        // Every band spans the full width, from 0 to clientWidth.
        band = {0, top, clientWidth, bottom,
                MakeColour(ChannelValue(red), ChannelValue(green), ChannelValue(blue))};
        red -= redStep;
        green -= greenStep;
        blue -= blueStep;
        y += step;
        top = RoundHalfToEven(y);
        bottom = RoundHalfToEven(y + step);
    }
    return bands;
}

} // namespace trevanic
