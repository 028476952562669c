// SPDX-License-Identifier: MIT
#include "win32/message_loop.h"

namespace trevanic::win32 {

namespace {

// The help request the system makes of a window's F1, for windows whose controls keep the key.
void RequestHelp(HWND topLevel, HWND pressedIn) {
    // Filled in the way the system fills it for a window's help: the id and handle of the control
    // the key was pressed in, and where the cursor stands. This lets the top-level window's
    // WM_HELP handler tell which control asked.
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = GetDlgCtrlID(pressedIn);
    help.hItemHandle = pressedIn;
    GetCursorPos(&help.MousePos);
    SendMessageW(topLevel, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
}

} // namespace

void ServeMessage(MSG& message) {
    // GA_ROOT gives the top-level window even when a child control has the focus, so the keys
    // below reach the window that handles them; a message with no window gets none of them.
    HWND topLevel = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (topLevel && message.message == WM_KEYDOWN && message.wParam == VK_F1) {
        RequestHelp(topLevel, message.hwnd);
        return;
    }
    // A negative GetKeyState means the key is down; with Alt held too, the key is left to the
    // control.
    if (topLevel && message.message == WM_KEYDOWN && message.wParam == 'L' && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_MENU) >= 0) {
        SendMessageW(topLevel, kShowLogMessage, 0, 0);
        return;
    }
    // Tab, Enter and Escape are consumed here, and a message it consumes must not be translated or
    // dispatched again.
    if (topLevel && IsDialogMessageW(topLevel, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop() {
    MSG message;
    // WM_QUIT makes GetMessageW return 0 and an error makes it return -1; either one ends the
    // loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        ServeMessage(message);
    return static_cast<int>(message.wParam);
}

} // namespace trevanic::win32
