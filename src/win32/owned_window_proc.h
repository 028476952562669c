// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace trevanic::win32 {

// The window procedure of a window that belongs to one C++ object, passed as the creation
// parameter. The owner is told its handle at creation (Attach), hands every message in between to
// HandleMessage, and is told when the window is gone (Detach).
template <typename Owner>
LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        owner->Attach(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner->Detach();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return owner->HandleMessage(message, wParam, lParam);
}

} // namespace trevanic::win32
