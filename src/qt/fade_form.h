// SPDX-License-Identifier: MIT
#pragma once

#include "ui/colour.h"

class QWidget;

namespace trevanic::qt {

// Fills the window's client area with the core's 64 bands, one solid fill each. Qt draws only
// from a paint event, so the window calls this from paintEvent and asks for a repaint on resize.
void FadeForm(QWidget& window, Colour ColStart, Colour ColEnd);

} // namespace trevanic::qt
