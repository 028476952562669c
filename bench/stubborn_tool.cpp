// SPDX-License-Identifier: MIT
// Stands in for a tool that will not stop: it opens the port given as -P<port>, locks it, ignores
// SIGTERM, SIGINT and SIGHUP, and starts a child that holds the port and ignores them too. Once
// both hold it, it writes "<its pid> <child's pid>" to BENCH_PID_FILE and opens a write bar.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string PortOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-P", 2) == 0)
            return argv[i] + 2;
    }
    return {};
}

[[noreturn]] void HoldForever() {
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv) {
    const char* pidFile = std::getenv("BENCH_PID_FILE");
    const std::string port = PortOf(argc, argv);
    if (!pidFile || port.empty())
        return 2;
    const int held = open(port.c_str(), O_RDWR | O_NOCTTY);
    if (held < 0 || flock(held, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "stubborn tool: cannot hold %s: %s\n", port.c_str(), std::strerror(errno));
        return 1;
    }
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_IGN);

    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0)
        HoldForever(); // the lock is shared with the parent through the inherited descriptor

    // Written aside and renamed, so the reader never sees half of it.
    const std::string partial = std::string(pidFile) + ".partial";
    FILE* pids = std::fopen(partial.c_str(), "w");
    if (!pids)
        return 1;
    std::fprintf(pids, "%d %d\n", static_cast<int>(getpid()), static_cast<int>(child));
    if (std::fclose(pids) != 0 || std::rename(partial.c_str(), pidFile) != 0)
        return 1;
    std::printf("avrdude: writing 30720 bytes flash ...\n\nWriting | #");
    std::fflush(stdout);
    HoldForever();
}
