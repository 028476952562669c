// SPDX-License-Identifier: MIT
// Stands in for a flashing tool in the runner contract, on Linux and on Windows alike. Every mode
// names the processes it started on its output ("child <pid>") before doing what it is named for:
//   exit N          prints a line to each output and exits with N
//   crash           dies of an access violation (Windows) or SIGABRT
//   sleep           sleeps until it is ended
//   ignore-term     as sleep, but ignores the polite request to end
//   leave-child     starts a sleeping child and exits 0 at once, leaving it running
//   keep-child      starts a sleeping child and sleeps too
//   detached-child  starts a child outside its process group (POSIX: setsid) and sleeps;
//                   with "exit" after it, exits 0 at once instead
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void SleepForever() {
    for (;;) {
#ifdef _WIN32
        Sleep(1000);
#else
        pause();
#endif
    }
}

[[noreturn]] void Crash() {
#ifdef _WIN32
    // Ends with the status an access violation leaves, without the debugger Wine would start.
    TerminateProcess(GetCurrentProcess(), 0xC0000005);
    std::abort(); // not reached
#else
    // SIGABRT rather than SIGSEGV: a sanitizer build would catch a SIGSEGV and exit instead.
    std::abort();
#endif
}

#ifdef _WIN32
unsigned long StartSleepingChild(bool detached) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // A tool that tries to leave the job is refused by it, and starts its child inside instead.
    const DWORD flags = detached ? CREATE_BREAKAWAY_FROM_JOB | CREATE_NEW_PROCESS_GROUP : 0;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup, &child) &&
        !CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child))
        std::exit(90);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return child.dwProcessId;
}
#else
unsigned long StartSleepingChild(bool detached) {
    const pid_t child = fork();
    if (child < 0)
        std::exit(90);
    if (child == 0) {
        if (detached)
            setsid();
        SleepForever();
    }
    return static_cast<unsigned long>(child);
}
#endif

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string then = argc > 2 ? argv[2] : "";
    if (mode == "exit") {
        std::fputs("to stdout\n", stdout);
        std::fflush(stdout);
        std::fputs("to stderr\n", stderr);
        std::fflush(stderr);
        return std::atoi(then.c_str());
    }
    if (mode == "crash")
        Crash();
    if (mode == "sleep")
        SleepForever();
    if (mode == "ignore-term") {
#ifndef _WIN32
        std::signal(SIGTERM, SIG_IGN);
#endif
        Say("ignoring");
        SleepForever();
    }
    if (mode == "leave-child" || mode == "keep-child" || mode == "detached-child") {
        Say("child " + std::to_string(StartSleepingChild(mode == "detached-child")));
        if (mode == "leave-child" || then == "exit")
            return 0;
        SleepForever();
    }
    std::fputs("unknown mode\n", stderr);
    return 64;
}
