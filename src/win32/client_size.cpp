// SPDX-License-Identifier: MIT
#include "win32/client_size.h"

namespace trevanic::win32 {

namespace {

void Resize(HWND window, int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void SetClientSize(HWND window, int width, int height, unsigned dpi) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    RECT frame{0, 0, width, height};
    // FALSE because these windows have no menu bar. The frame is computed for the given DPI rather
    // than the system's.
    AdjustWindowRectExForDpi(&frame, style, FALSE, extendedStyle, dpi);
    Resize(window, frame.right - frame.left, frame.bottom - frame.top);

    RECT client;
    RECT outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // When the frame actually drawn differs, the shortfall is added back. For example, asking for
    // 400 wide and getting a 390 client in a 410 window resizes the window to 410 + 400 - 390 =
    // 420.
    if (client.right != width || client.bottom != height)
        Resize(window, outer.right - outer.left + width - client.right,
               outer.bottom - outer.top + height - client.bottom);
}

} // namespace trevanic::win32
