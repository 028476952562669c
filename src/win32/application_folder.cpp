// SPDX-License-Identifier: MIT
#include "win32/application_folder.h"

#include "win32/utf.h"

#include <windows.h>

namespace trevanic::win32 {

std::string ApplicationFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // the path was cut: try again with more room
    }
    return Narrow(path.substr(0, path.find_last_of(L'\\')));
}

} // namespace trevanic::win32
