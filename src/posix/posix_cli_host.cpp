// SPDX-License-Identifier: MIT
#include "posix/posix_cli_host.h"

#include <csignal>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace trevanic::posix {

PosixCliHost::PosixCliHost() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        loop_.OnSignal(signal, [this] { CancelRequest(); });
    // A reader that went away (a closed pipe) must not end the program before the tool is ended.
    ::signal(SIGPIPE, SIG_IGN);
}

void PosixCliHost::CancelRequest() {
    cancelRequested_ = true;
    if (onCancel_)
        onCancel_();
}

bool PosixCliHost::PortExists(const std::string& devicePath) {
    struct stat status {};
    return ::stat(devicePath.c_str(), &status) == 0;
}

// The folder of the program itself, where its tools folder lies; a link to it leads there too.
std::string PosixCliHost::ApplicationFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::string PosixCliHost::CurrentFolder() {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

bool PosixCliHost::ErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void PosixCliHost::ServeUntil(const std::function<bool()>& done, const std::function<void()>& onCancel) {
    onCancel_ = onCancel;
    if (cancelRequested_ && onCancel_)
        onCancel_();
    while (!done())
        loop_.ServeOnce(std::chrono::milliseconds(1000));
    onCancel_ = nullptr;
}

} // namespace trevanic::posix
