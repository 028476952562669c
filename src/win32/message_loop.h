// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// Serves one message the way the program's loop does: the dialog keys in each window (Tab between
// the controls, Escape, Enter) and F1 as a request for help (WM_HELP) to the window the key was
// pressed in.
void ServeMessage(MSG& message);

// Serves messages until the program quits; its exit code.
int RunMessageLoop();

} // namespace trevanic::win32
