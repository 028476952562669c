// SPDX-License-Identifier: MIT
#pragma once

#include "win32/scoped_handles.h"

#include <windows.h>

namespace trevanic::win32 {

// FormAbout: title, version and credits in one label over a blue-to-black gradient. It has no
// owner; it opens centred over the window that asks for it and lives until it is closed.
class AboutWindow {
public:
    explicit AboutWindow(HINSTANCE instance);
    ~AboutWindow();
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Opens the window without waiting for it, or brings it forward when it is open.
    void Show(HWND centreOver);
    void Close();

    HWND Handle() const { return window_; }
    HWND Label() const { return label_; }

private:
    template <typename Owner> friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND window);
    void Detach();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Create(HWND centreOver);
    void ApplyLayout();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND label_ = nullptr;
    unsigned dpi_ = 0;
    ScopedFont labelFont_;
};

} // namespace trevanic::win32
