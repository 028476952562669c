// SPDX-License-Identifier: MIT
// Stands in for a flashing tool: records how it was started and ends with the exit code it is
// told. TREVANIC_TOOL_LOG names the record, TREVANIC_TOOL_EXIT the exit code and
// TREVANIC_TOOL_WINDOW the main window, which the tool checks during the run: whether it answers
// and repaints, what its upload button says and whether the board box takes input.
// TREVANIC_TOOL_OUTPUT names a file whose bytes it then writes to its output, as a recorded run of
// a real tool printed them.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

std::wstring TextOf(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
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
        out << "no_color=" << Utf8(Environment(L"NO_COLOR")) << '\n';
        out << "python_unbuffered=" << Utf8(Environment(L"PYTHONUNBUFFERED")) << '\n';
        char byte = 0;
        DWORD read = 1;
        const bool inputEnded =
            ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read == 0;
        out << "input_empty=" << inputEnded << '\n';
        // Seen by whoever reads the tool's output.
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), "recorded\n", 9, &written, nullptr);
        const std::wstring window = Environment(L"TREVANIC_TOOL_WINDOW");
        if (!window.empty()) {
            const auto handle =
                reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(window.c_str(), nullptr, 10)));
            constexpr int kCombo2 = 102;   // the board box
            constexpr int kCommand1 = 111; // the upload button
            out << "window_enabled=" << (IsWindowEnabled(handle) != FALSE) << '\n';
            out << "board_box_enabled=" << (IsWindowEnabled(GetDlgItem(handle, kCombo2)) != FALSE) << '\n';
            out << "upload_button=" << Utf8(TextOf(GetDlgItem(handle, kCommand1))) << '\n';
            out << "repainted=" << Repaints(handle) << '\n';
        }
    }
    const std::wstring output = Environment(L"TREVANIC_TOOL_OUTPUT");
    if (!output.empty()) {
        std::ifstream in(output.c_str(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
                  nullptr);
    }
    return std::wcstol(Environment(L"TREVANIC_TOOL_EXIT").c_str(), nullptr, 10);
}
