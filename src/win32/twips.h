// SPDX-License-Identifier: MIT
#pragma once

namespace trevanic::win32 {

// Geometry is kept in twips (1/1440 inch) and turned into pixels with the window's DPI, so the
// layout keeps its size on every display: 15 twips make one pixel at 96 DPI.
inline constexpr unsigned kDefaultDpi = 96;

int PixelsFromTwips(float twips, unsigned dpi);
float TwipsFromPixels(int pixels, unsigned dpi);
// A font's character height in pixels, for LOGFONT's negative lfHeight.
int PixelsFromPoints(float points, unsigned dpi);

} // namespace trevanic::win32
