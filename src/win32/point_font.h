// SPDX-License-Identifier: MIT
#pragma once

#include "win32/scoped_handles.h"

namespace trevanic::win32 {

// A font of the given face and point size for a window shown at the given DPI.
ScopedFont CreatePointFont(const wchar_t* face, float points, bool bold, unsigned dpi);
// A fixed-width font, for text laid out in columns as a terminal shows it.
ScopedFont CreateFixedPitchFont(float points, unsigned dpi);

} // namespace trevanic::win32
