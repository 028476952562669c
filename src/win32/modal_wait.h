// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// Waits until the handle is signalled. Meanwhile the windows of this thread repaint but take no
// input: they are disabled, and keys and clicks made during the wait are dropped afterwards.
// False when the wait itself failed.
bool WaitWhileRepainting(HANDLE handle);

} // namespace trevanic::win32
