// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// Sizes a top-level window so that its client area is exactly width x height pixels. The frame
// is computed for the DPI and then measured, so a frame drawn with other metrics than expected
// (a caption at the system's DPI, for instance) cannot change the client size.
void SetClientSize(HWND window, int width, int height, unsigned dpi);

} // namespace trevanic::win32
