// SPDX-License-Identifier: MIT
#pragma once

#include "ui/colour.h"

#include <QColor>

namespace trevanic::qt {

// Keeps only the red, green and blue parts, so the result is always fully opaque.
inline QColor ToQColor(Colour colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace trevanic::qt
