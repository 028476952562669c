// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// Registers one of the program's window classes, once per process: the arrow cursor and the
// program's icon for all of them. A null background leaves the painting to the window.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HBRUSH background);

} // namespace trevanic::win32
