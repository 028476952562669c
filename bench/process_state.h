// SPDX-License-Identifier: MIT
// What Linux tells about a process and a port: whether a process is gone, which child of this
// program runs a given command, whether a port can be opened and locked.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace trevanic::bench {

struct ProcessStat {
    std::string command; // the name in parentheses, as the kernel keeps it
    char state = '?';
    pid_t parent = 0;
};

inline std::optional<ProcessStat> ReadStat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text))
        return std::nullopt;
    // The name may hold spaces and parentheses: it ends at the last ')'.
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    ProcessStat stat;
    stat.command = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    rest >> stat.state >> stat.parent;
    return stat;
}

// Gone, or a zombie, which holds nothing any more.
inline bool ProcessGone(pid_t pid) {
    const auto stat = ReadStat(pid);
    return !stat || stat->state == 'Z';
}

// This program's child running `command`, or 0.
inline pid_t ChildRunning(const std::string& command) {
    DIR* proc = opendir("/proc");
    pid_t found = 0;
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        const auto stat = pid > 0 ? ReadStat(pid) : std::nullopt;
        if (stat && stat->parent == getpid() && stat->command == command && stat->state != 'Z')
            found = pid;
    }
    if (proc)
        closedir(proc);
    return found;
}

// Opens the port as a serial program that wants it to itself would: opened, and locked against
// every other holder (as pyserial does); the lock goes with the descriptor.
inline bool PortFree(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return locked;
}

} // namespace trevanic::bench
