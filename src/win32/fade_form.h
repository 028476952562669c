// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// Fills the window's client area with 64 horizontal bands that blend colStart at the top towards
// colEnd, one short-lived solid brush per band.
void FadeForm(HWND window, COLORREF colStart, COLORREF colEnd);

} // namespace trevanic::win32
