// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace trevanic::win32 {

// Texts of controls: a window's own text and a combo box's list.
std::wstring WindowText(HWND window);
void SetText(HWND control, const std::string& utf8);
std::wstring ItemText(HWND combo, int index);
// Replaces the list and leaves the box's text empty.
void SetList(HWND combo, const std::vector<std::string>& entries);

} // namespace trevanic::win32
