// SPDX-License-Identifier: MIT
#include "win32/modal_wait.h"

#include <vector>

namespace trevanic::win32 {

namespace {

// For its lifetime, disables every visible, enabled top-level window of the calling thread. On
// destruction it re-enables only the windows it disabled itself, skipping any that were destroyed
// in the meantime.
class ThreadWindowsDisabled {
public:
    ThreadWindowsDisabled() {
        EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(this));
    }
    ~ThreadWindowsDisabled() {
        for (HWND window : disabled_) {
            if (IsWindow(window))
                EnableWindow(window, TRUE);
        }
    }
    ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
    ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK DisableOne(HWND window, LPARAM self) {
        // Hidden or already disabled windows are not recorded, so the destructor never enables a
        // window that something else had disabled.
        if (IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            reinterpret_cast<ThreadWindowsDisabled*>(self)->disabled_.push_back(window);
        }
        return TRUE;
    }

    std::vector<HWND> disabled_;
};

void DispatchPaintMessages() {
    MSG message;
    // PM_QS_PAINT removes only paint messages, so keys and clicks stay queued until DropInput.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
        DispatchMessageW(&message);
}

void DropRange(UINT first, UINT last) {
    MSG message;
    while (PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
    }
}

void DropInput() {
    DropRange(WM_KEYFIRST, WM_KEYLAST);
    DropRange(WM_MOUSEFIRST, WM_MOUSELAST);
    DropRange(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
}

} // namespace

bool WaitWhileRepainting(HANDLE handle) {
    bool signalled = false;
    {
        const ThreadWindowsDisabled disabled;
        for (;;) {
            DispatchPaintMessages();
            // A result of WAIT_OBJECT_0 + 1 means a paint or a sent message is waiting; the loop
            // serves it and waits again. MWMO_INPUTAVAILABLE wakes the wait even for messages
            // already seen but left in the queue.
            const DWORD woken = MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_PAINT | QS_SENDMESSAGE,
                                                            MWMO_INPUTAVAILABLE);
            if (woken == WAIT_OBJECT_0) {
                signalled = true;
                break;
            }
            // Any other result, such as WAIT_FAILED, ends the wait with false.
            if (woken != WAIT_OBJECT_0 + 1)
                break;
        }
    }
    // This runs after the windows are enabled again, so keys and clicks queued during the wait are
    // thrown away rather than acting on them.
    DropInput();
    return signalled;
}

} // namespace trevanic::win32
