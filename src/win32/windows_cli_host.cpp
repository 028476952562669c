// SPDX-License-Identifier: MIT
#include "win32/windows_cli_host.h"

#include "win32/application_folder.h"
#include "win32/utf.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace trevanic::win32 {

namespace {

// Written by the console handler, which the system runs on its own thread, and read by the host's
// loop, hence atomic. Once set, it stays set.
std::atomic<bool> cancelRequested{false};
// Manual-reset, so once Finished sets it, every later wait returns at once.
HANDLE finishedEvent = nullptr;
// Windows gives a close handler five seconds; the run ends within two.
constexpr DWORD kCloseWaitMilliseconds = 4000;

BOOL WINAPI ConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        cancelRequested = true;
        // Returning TRUE stops the default handling, which would end the process at once.
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        cancelRequested = true;
        if (finishedEvent)
            WaitForSingleObject(finishedEvent, kCloseWaitMilliseconds);
        return TRUE;
    default:
        // Other events go on to the next handler.
        return FALSE;
    }
}

bool SameName(std::string_view a, std::string_view b) {
    // Compares byte by byte, ignoring ASCII case, and the lengths must match: com3 names COM3, but
    // COM31 does not.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace

WindowsCliHost::WindowsCliHost() : runner_(GetModuleHandleW(nullptr)), monitor_(GetModuleHandleW(nullptr)) {
    // The event exists before the handler is installed, so a close handler never finds it missing.
    finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(ConsoleControl, TRUE);
}

WindowsCliHost::~WindowsCliHost() {
    SetConsoleCtrlHandler(ConsoleControl, FALSE);
}

void WindowsCliHost::Finished() {
    if (finishedEvent)
        SetEvent(finishedEvent);
}

std::vector<PortDetails> WindowsCliHost::ListPorts() {
    std::vector<PortDetails> ports;
    for (auto& entry : ports_.ListPorts())
        ports.push_back({std::move(entry), {}, {}});
    return ports;
}

bool WindowsCliHost::PortExists(const std::string& devicePath) {
    std::vector<SerialPortEntry> ports;
    try {
        ports = ports_.ListPorts();
    } catch (...) {
        return true; // a list that cannot be had stops nothing: the tool will tell
    }
    return std::any_of(ports.begin(), ports.end(),
                       [&](const SerialPortEntry& port) { return SameName(port.port, devicePath); });
}

std::string WindowsCliHost::ApplicationFolder() {
    return win32::ApplicationFolder();
}

std::string WindowsCliHost::CurrentFolder() {
    // The first call gives the size with the terminator and the second the length without it, so
    // the resize drops the terminator: C:\x gives 5, then 4.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return Narrow(folder);
}

// A console that takes the escape sequence which clears the rest of a rewritten line.
bool WindowsCliHost::ErrorIsTerminal() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard error goes to a file or pipe. A console that refuses
    // virtual-terminal processing also answers false.
    if (!GetConsoleMode(error, &mode))
        return false;
    return SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void WindowsCliHost::ServeUntil(const std::function<bool()>& done, const std::function<void()>& onCancel) {
    bool cancelled = false;
    while (!done()) {
        // onCancel runs at most once per call, on the first pass that sees the request.
        if (cancelRequested && !cancelled) {
            cancelled = true;
            onCancel();
        }
        // Wakes on new input or after 50 ms, so done and the cancel flag are checked at least that
        // often, and the runner's window gets its messages in between.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool WindowsCliHost::CancelRequested() {
    return cancelRequested;
}

} // namespace trevanic::win32
