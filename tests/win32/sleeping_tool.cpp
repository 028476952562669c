// SPDX-License-Identifier: MIT
// Stands in for a tool that hangs: it ignores Ctrl+C and Ctrl+Break, says that it sleeps and who
// it is, and sleeps until it is killed.
#include <windows.h>

#include <string>

int wmain() {
    SetConsoleCtrlHandler(nullptr, TRUE);
    const std::string line = "sleeping " + std::to_string(GetCurrentProcessId()) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
              nullptr);
    Sleep(INFINITE);
    return 0;
}
