// SPDX-License-Identifier: MIT
// Stands in for a flashing tool: records how it was started and ends with the exit code it is
// told. TREVANIC_TOOL_LOG names the record, TREVANIC_TOOL_EXIT the exit code and
// TREVANIC_TOOL_WINDOW a window that the tool checks during the run: whether it is enabled and
// repaints, and then it sends the window a click.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

// Whether the window repaints a region that was made invalid, within two seconds.
bool Repaints(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    for (int tries = 0; tries < 40; ++tries) {
        if (!GetUpdateRect(window, nullptr, FALSE))
            return true;
        Sleep(50);
    }
    return false;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring log = Environment(L"TREVANIC_TOOL_LOG");
    if (!log.empty()) {
        std::ofstream out(log.c_str(), std::ios::binary | std::ios::trunc);
        out << "commandline=" << Utf8(GetCommandLineW()) << '\n';
        for (int i = 0; i < argc; ++i)
            out << "arg=" << Utf8(argv[i]) << '\n';
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        GetStartupInfoW(&startup);
        const bool showNormal =
            (startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_SHOWNORMAL;
        out << "shownormal=" << showNormal << '\n';
        out << "console=" << (GetConsoleWindow() != nullptr) << '\n';
        const std::wstring window = Environment(L"TREVANIC_TOOL_WINDOW");
        if (!window.empty()) {
            const auto handle =
                reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(window.c_str(), nullptr, 10)));
            out << "window_enabled=" << (IsWindowEnabled(handle) != FALSE) << '\n';
            out << "repainted=" << Repaints(handle) << '\n';
            // A click that arrives while the tool runs must not reach the window afterwards.
            PostMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 135));
        }
    }
    return std::wcstol(Environment(L"TREVANIC_TOOL_EXIT").c_str(), nullptr, 10);
}
