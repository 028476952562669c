// SPDX-License-Identifier: MIT
// Runs a program to its end with its output on a pipe, as a terminal would, without polling.
#pragma once

#include "bench_support.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevanic::bench {

struct Finished {
    int status = -1; // -1 unless it exited
    std::string output;
};

inline Finished RunToEnd(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0)
        Fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0)
        Fail("cannot start " + argv[0] + ": " + std::strerror(error));

    Finished finished;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            finished.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        finished.status = WEXITSTATUS(status);
    return finished;
}

} // namespace trevanic::bench

namespace trevanic::bench {

// Starts argv with its output on a pipe and returns the milliseconds until its output first holds
// `text`; the program is then killed. Nothing if it ended without writing it.
inline std::optional<double> MillisecondsUntilOutput(const std::vector<std::string>& argv,
                                                     const std::string& text) {
    int out[2];
    if (pipe(out) != 0)
        Fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0)
        Fail("cannot start " + argv[0] + ": " + std::strerror(error));

    std::optional<double> found;
    std::string output;
    char buffer[4096];
    for (ssize_t n; !found && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        if (output.find(text) != std::string::npos)
            found = Milliseconds(Clock::now() - start);
    }
    kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return found;
}

} // namespace trevanic::bench
