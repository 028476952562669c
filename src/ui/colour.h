// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace trevanic {

// 0x00BBGGRR, as the Windows drawing calls take it.
using Colour = std::uint32_t;

// Red sits in the lowest byte, green in the next and blue above it.
constexpr int RedOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr Colour MakeColour(int red, int green, int blue) {
    // Callers pass 0..255; a larger value would spill into the next channel's byte. MakeColour(0,
    // 128, 0) gives 0x008000, which is kDarkGreen.
    return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 | static_cast<Colour>(blue) << 16;
}

// With red in the low byte, pure red is 0x0000FF and pure blue 0xFF0000.
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kDarkGreen = 0x008000;
inline constexpr Colour kBlue = 0xFF0000;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kLightGrey = 0xC0C0C0;
inline constexpr Colour kAboutTextColour = 0x00C0C0;

} // namespace trevanic
