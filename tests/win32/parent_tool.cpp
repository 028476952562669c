// SPDX-License-Identifier: MIT
// Stands in for a tool that starts a helper of its own: it starts the sleeping tool beside it,
// sharing its output, and names the child's process id. With --exit it ends at once and leaves
// the child running; otherwise it sleeps as well.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    std::wstring commandLine = L"\"" + path.substr(0, path.find_last_of(L'\\') + 1) + L"sleeping_tool.exe\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child))
        return 2;
    const std::string line = "child " + std::to_string(child.dwProcessId) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
              nullptr);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    if (argc > 1 && std::wstring(argv[1]) == L"--exit")
        return 0;
    Sleep(INFINITE);
    return 0;
}
