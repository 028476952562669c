// SPDX-License-Identifier: MIT
#include "win32/console_process_runner.h"

#include "win32/modal_wait.h"
#include "win32/system_message.h"
#include "win32/utf.h"

#include <windows.h>

namespace trevanic::win32 {

namespace {

// Owns one kernel handle and closes it on leaving scope, so every return below releases the
// process; copying is deleted so it is never closed twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { CloseHandle(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

RunResult ConsoleProcessRunner::Run(const Command& command) {
    // CreateProcessW may write into the command line, so it gets a writable local buffer.
    std::wstring commandLine = Widen(command.WindowsCommandLine());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    // No application name: the system takes the program from the quoted first item and adds .exe.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &started))
        return RunResult::CouldNotStart(SystemMessage(GetLastError()));
    // The thread handle is not needed, so it is closed at once.
    CloseHandle(started.hThread);
    const Handle process(started.hProcess);

    if (!WaitWhileRepainting(process.get()))
        return RunResult::EndedAbnormally("waiting for the tool failed: " + SystemMessage(GetLastError()));
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.get(), &exitCode))
        return RunResult::EndedAbnormally(SystemMessage(GetLastError()));
    // The DWORD is reinterpreted: a code with the top bit set, such as an exception status, comes
    // out negative.
    return RunResult::Exited(static_cast<std::int32_t>(exitCode));
}

} // namespace trevanic::win32
