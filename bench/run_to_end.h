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

// A program started with no input and its output and errors on one pipe.
struct Spawned {
    pid_t pid = 0;
    int output = -1;
};

inline Spawned SpawnWithOutputPipe(const std::vector<std::string>& argv) {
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
    return {pid, out[0]};
}

// Closes the pipe and reaps the program; its status as waitpid gives it.
inline int Reap(const Spawned& spawned) {
    close(spawned.output);
    int status = 0;
    while (waitpid(spawned.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

inline Finished RunToEnd(const std::vector<std::string>& argv) {
    const Spawned spawned = SpawnWithOutputPipe(argv);
    Finished finished;
    char buffer[65536];
    for (ssize_t n; (n = read(spawned.output, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            finished.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    const int status = Reap(spawned);
    if (WIFEXITED(status))
        finished.status = WEXITSTATUS(status);
    return finished;
}

// Starts argv with its output on a pipe and returns the milliseconds until its output first holds
// `text`; the program is then killed. Nothing if it ended without writing it.
inline std::optional<double> MillisecondsUntilOutput(const std::vector<std::string>& argv,
                                                     const std::string& text) {
    const Clock::time_point start = Clock::now();
    const Spawned spawned = SpawnWithOutputPipe(argv);
    std::optional<double> found;
    std::string output;
    char buffer[4096];
    for (ssize_t n; !found && (n = read(spawned.output, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        if (output.find(text) != std::string::npos)
            found = Milliseconds(Clock::now() - start);
    }
    kill(spawned.pid, SIGKILL);
    Reap(spawned);
    return found;
}

} // namespace trevanic::bench
