// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// What Ctrl+L asks of the window it was pressed in: its log.
inline constexpr UINT kShowLogMessage = WM_APP + 20;

// Serves one message the way the program's loop does: the dialog keys in each window (Tab between
// the controls, Escape, Enter), F1 as a request for help (WM_HELP) and Ctrl+L as a request for the
// log (kShowLogMessage) to the window the key was pressed in.
void ServeMessage(MSG& message);

// Serves messages until the program quits; its exit code.
int RunMessageLoop();

} // namespace trevanic::win32
