// SPDX-License-Identifier: MIT
#include "posix/leftover_processes.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace trevanic::posix {

namespace {

constexpr char kMarkName[] = "TREVANIC_TOOL_RUN";
// A process ended by SIGKILL is gone at once; what is adopted after the first look is found by
// the next one. Bounded, so a process stuck in the kernel cannot hold the window.
constexpr int kRounds = 20;
constexpr auto kRoundPause = std::chrono::milliseconds(10);

// The whole of /proc/<pid>/environ: NAME=value entries, each ended by a NUL.
std::string EnvironmentOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {}; // gone, or another user's
    std::string entries;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0)
        entries.append(buffer, static_cast<std::size_t>(got));
    ::close(descriptor);
    return entries;
}

bool CarriesMark(pid_t pid, const std::string& mark) {
    const std::string entries = EnvironmentOf(pid);
    for (std::size_t start = 0; start < entries.size();) {
        const std::size_t end = std::min(entries.find('\0', start), entries.size());
        if (entries.compare(start, end - start, mark) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<pid_t> MarkedProcesses(const std::string& mark) {
    std::vector<pid_t> found;
    const pid_t self = ::getpid();
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return found;
    while (const dirent* entry = ::readdir(processes)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (id > 0 && *end == '\0' && id != self && CarriesMark(static_cast<pid_t>(id), mark))
            found.push_back(static_cast<pid_t>(id));
    }
    ::closedir(processes);
    return found;
}

} // namespace

void LeftoverProcesses::AdoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::string LeftoverProcesses::NextMark() {
    // Numbered across the program: with a runner per station slot, one runner's clean-up must
    // never take another's tool for its own leftover.
    static unsigned lastRun = 0;
    mark_ = std::string(kMarkName) + "=" + std::to_string(::getpid()) + "." + std::to_string(++lastRun);
    return mark_;
}

void LeftoverProcesses::EndMarked() const {
    if (mark_.empty())
        return;
    std::vector<pid_t> unreaped;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<pid_t> left = MarkedProcesses(mark_);
        for (const pid_t pid : left) {
            ::kill(pid, SIGKILL);
            unreaped.push_back(pid);
        }
        // Only the adopted ones are ours to reap; waitpid says so of the others at once.
        std::erase_if(unreaped, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
        if (left.empty() && unreaped.empty())
            return;
        std::this_thread::sleep_for(kRoundPause);
    }
}

} // namespace trevanic::posix
