// SPDX-License-Identifier: MIT
#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace trevanic {

namespace {

// Turns an sRGB channel into linear light: 0 gives 0 and 255 gives 1.
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels: white gives 1, black 0.
double Luminance(Colour c) {
    return 0.2126 * Linear(RedOf(c)) + 0.7152 * Linear(GreenOf(c)) + 0.0722 * Linear(BlueOf(c));
}

int Toward(int from, int to, double share) {
    return static_cast<int>(std::lround(from + (to - from) * share));
}

Colour MixedWithWhite(Colour c, double share) {
    return MakeColour(Toward(RedOf(c), 255, share), Toward(GreenOf(c), 255, share),
                      Toward(BlueOf(c), 255, share));
}

} // namespace

// Black against white gives (1 + 0.05) / (0 + 0.05) = 21.
double ContrastRatio(Colour a, Colour b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour ReadableOn(Colour text, Colour background) {
    // On a light background the text is returned unchanged, even when its contrast is low.
    const bool darkBackground = Luminance(background) < 0.18; // darker than mid grey
    if (!darkBackground || ContrastRatio(text, background) >= kReadableContrast)
        return text;
    // Moves 5% closer to white at each step; step 20 is pure white, so the fallback below only
    // applies when even white falls short.
    for (int step = 1; step <= 20; ++step) {
        const Colour lighter = MixedWithWhite(text, step / 20.0);
        if (ContrastRatio(lighter, background) >= kReadableContrast)
            return lighter;
    }
    return MakeColour(255, 255, 255);
}

} // namespace trevanic
