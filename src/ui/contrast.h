// SPDX-License-Identifier: MIT
#pragma once

#include "ui/colour.h"

namespace trevanic {

// The contrast of two colours as readers of text feel it (WCAG: 1 for equal colours, 21 for black
// on white).
double ContrastRatio(Colour a, Colour b);

// The least contrast text needs to be read easily.
inline constexpr double kReadableContrast = 4.5;

// The colour as it is on a light background; on a dark one (a dark desktop theme), lightened just
// enough to reach kReadableContrast, so a verdict stays legible and keeps its hue.
Colour ReadableOn(Colour text, Colour background);

} // namespace trevanic
