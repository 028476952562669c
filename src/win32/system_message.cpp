// SPDX-License-Identifier: MIT
#include "win32/system_message.h"

#include "win32/utf.h"

#include <windows.h>

namespace trevanic::win32 {

std::string SystemMessage(unsigned long errorCode) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text itself and stores its
    // address through the pointer passed, and LocalFree releases it after the copy.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A code the system has no text for gives, for 1234, "system error 1234".
    if (length == 0)
        return "system error " + std::to_string(errorCode);
    std::wstring text(buffer, length);
    LocalFree(buffer);
    // System texts end in a line break, so trailing CR, LF and spaces are trimmed.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return Narrow(text);
}

} // namespace trevanic::win32
