// SPDX-License-Identifier: MIT
#include "win32/control_text.h"

#include "win32/utf.h"

namespace trevanic::win32 {

std::wstring WindowText(HWND window) {
    // The buffer holds the reported length plus one place for the NUL that GetWindowTextW writes;
    // a window without text gets a one-place buffer and yields an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // GetWindowTextW returns the count it copied, not counting the NUL, so the string is cut back
    // to exactly the text.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ItemText(HWND combo, int index) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // CB_ERR means the index names no entry, for example -1 or a value past the end.
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // If the copy fails, the result is an empty string rather than the zero-filled buffer.
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return text;
}

void SetList(HWND combo, const std::vector<std::string>& entries) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& entry : entries) {
        const std::wstring text = Widen(entry);
        // SendMessageW returns only after the box has handled the message, so the temporary wide
        // string outlives its use.
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetWindowTextW(combo, L"");
}

void SetText(HWND control, const std::string& utf8) {
    SetWindowTextW(control, Widen(utf8).c_str());
}

} // namespace trevanic::win32
