// SPDX-License-Identifier: MIT
// Stands in for a tool that shows its progress as it goes: a bar of five marks, one every 150 ms,
// half of them on standard error, then ends with the exit code given as its first argument.
#include <windows.h>

#include <cstdlib>
#include <string_view>

namespace {

void Write(DWORD stream, std::string_view text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    Write(STD_ERROR_HANDLE, "Writing | ");
    for (int mark = 0; mark < 5; ++mark) {
        Sleep(150);
        Write(mark % 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, "#");
    }
    Write(STD_ERROR_HANDLE, " | 100%\n");
    return argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 0;
}
