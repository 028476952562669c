// SPDX-License-Identifier: MIT
// Test helpers around fake-uno: run a process with a deadline, start and stop the simulated Uno,
// read its flash image, write Intel HEX files. Header-only; link the `fake_uno_harness` CMake
// target, which also builds fake-uno and tells this header where it is.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fakeuno::harness {

using namespace std::chrono_literals;

inline constexpr std::size_t FlashSize = 32 * 1024;

struct ProcessResult {
    int exitCode = -1; // -1 when the process did not exit normally
    int signal = 0;    // the signal that ended it, if one did
    bool timedOut = false;
    std::string output; // stdout and stderr, interleaved
    std::chrono::milliseconds elapsed{};
};

namespace detail {

[[noreturn]] inline void fail(const std::string& what) {
    throw std::runtime_error(what);
}

inline std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

inline std::vector<char*> argvPointers(std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment with `overrides` ("NAME=value") put in place.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        std::string current = *entry;
        bool replaced = false;
        for (const auto& o : overrides)
            replaced = replaced || name(o) == name(current);
        if (!replaced)
            env.push_back(current);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// Forks and execs argv (PATH is searched) with stdout on `stdoutFd` and stderr on `stderrFd`.
inline pid_t spawn(std::vector<std::string> argv, int stdoutFd, int stderrFd,
                   const std::vector<std::string>& envOverrides = {}) {
    if (argv.empty())
        fail("spawn: empty command");
    auto pointers = argvPointers(argv);
    auto env = environmentWith(envOverrides);
    auto envPointers = argvPointers(env);
    std::string execFailed = "cannot run " + argv[0] + "\n";
    pid_t pid = fork();
    if (pid < 0)
        fail(errnoText("fork"));
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(stdoutFd, 1) < 0 || dup2(stderrFd, 2) < 0)
            _exit(126);
        execvpe(pointers[0], pointers.data(), envPointers.data());
        [[maybe_unused]] auto n = write(2, execFailed.data(), execFailed.size());
        _exit(127);
    }
    return pid;
}

inline void decodeStatus(int status, ProcessResult& result) {
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

// Waits up to `timeout` for pid to end; false if it is still running.
inline bool waitFor(pid_t pid, std::chrono::milliseconds timeout, int& status) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            fail(errnoText("waitpid"));
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace detail

// Runs a command to completion and captures its output. It is killed (SIGKILL) once `timeout`
// has passed; `timedOut` tells. `env` sets or replaces environment variables ("NAME=value").
inline ProcessResult runProcess(const std::vector<std::string>& argv,
                                std::chrono::milliseconds timeout = 120s,
                                const std::vector<std::string>& env = {}) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        detail::fail(detail::errnoText("pipe"));
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    try {
        pid = detail::spawn(argv, fds[1], fds[1], env);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);

    ProcessResult result;
    auto deadline = start + timeout;
    char buffer[4096];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left <= 0ms) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // every writer is gone
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // A child that closed its output but lingers gets what is left of the deadline, then a kill.
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!detail::waitFor(pid, std::max(left, 0ms), status)) {
        result.timedOut = true;
        kill(pid, SIGKILL);
        detail::waitFor(pid, 5s, status);
    }
    detail::decodeStatus(status, result);
    result.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return result;
}

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fake-uno-XXXXXX";
        if (!mkdtemp(pattern.data()))
            detail::fail(detail::errnoText("mkdtemp " + pattern));
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        detail::fail("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        detail::fail("cannot write " + path.string());
}

// Intel HEX for `data` placed at byte `address`: 16-byte data records and an end record. Stays
// within the first 64 KiB, which is all an Uno has.
inline std::string intelHex(const std::vector<std::uint8_t>& data, std::uint32_t address = 0) {
    if (address + data.size() > 0x10000)
        detail::fail("intelHex: data beyond 64 KiB needs extended address records");
    std::string hex;
    char field[3];
    auto put = [&](std::uint8_t byte, unsigned& sum) {
        std::snprintf(field, sizeof field, "%02X", byte);
        hex += field;
        sum += byte;
    };
    for (std::size_t offset = 0; offset < data.size(); offset += 16) {
        std::size_t count = std::min<std::size_t>(16, data.size() - offset);
        std::uint32_t at = address + static_cast<std::uint32_t>(offset);
        unsigned sum = 0;
        hex += ':';
        put(static_cast<std::uint8_t>(count), sum);
        put(static_cast<std::uint8_t>(at >> 8), sum);
        put(static_cast<std::uint8_t>(at), sum);
        put(0x00, sum);
        for (std::size_t i = 0; i < count; ++i)
            put(data[offset + i], sum);
        unsigned ignored = 0;
        put(static_cast<std::uint8_t>(-sum), ignored);
        hex += '\n';
    }
    hex += ":00000001FF\n";
    return hex;
}

inline void writeIntelHex(const std::filesystem::path& path, const std::vector<std::uint8_t>& data,
                          std::uint32_t address = 0) {
    writeFile(path, intelHex(data, address));
}

// What an Uno's flash should hold after `data` was written at `address` into blank flash.
inline std::vector<std::uint8_t> flashWith(const std::vector<std::uint8_t>& data, std::uint32_t address = 0) {
    std::vector<std::uint8_t> image(FlashSize, 0xFF);
    if (address + data.size() > FlashSize)
        detail::fail("flashWith: data does not fit into 32 KiB");
    std::copy(data.begin(), data.end(), image.begin() + address);
    return image;
}

// A running fake-uno in a private temp dir, serving on `port()` until stop() or destruction.
// --link, --flash-out and --trace are passed; `args` adds more (e.g. {"--fail", "no-sync"}) but
// must not repeat those, or port() and flash() would look in the wrong place.
class FakeUno {
public:
#ifdef FAKE_UNO_EXECUTABLE
    static std::string defaultExecutable() {
        return FAKE_UNO_EXECUTABLE;
    }
#else
    static std::string defaultExecutable() {
        return "fake-uno";
    }
#endif

    explicit FakeUno(std::vector<std::string> args = {}, std::string executable = defaultExecutable()) {
        std::vector<std::string> argv = {executable, "--link", port(), "--flash-out", flashPath(), "--trace"};
        argv.insert(argv.end(), args.begin(), args.end());

        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            detail::fail(detail::errnoText("pipe"));
        int log = open(logPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0) {
            close(out[0]);
            close(out[1]);
            detail::fail(detail::errnoText("open " + logPath()));
        }
        try {
            pid_ = detail::spawn(argv, out[1], log);
        } catch (...) {
            close(out[0]);
            close(out[1]);
            close(log);
            throw;
        }
        close(out[1]);
        close(log);
        stdout_ = out[0];
        try {
            device_ = readFirstLine(5s);
        } catch (...) {
            stop();
            throw;
        }
    }

    ~FakeUno() {
        try {
            stop();
        } catch (...) {
        }
    }
    FakeUno(const FakeUno&) = delete;
    FakeUno& operator=(const FakeUno&) = delete;

    // The symlink to give avrdude as -P.
    std::string port() const {
        return (dir_ / "port").string();
    }
    // The pty device itself, as fake-uno announced it.
    const std::string& device() const {
        return device_;
    }
    std::string flashPath() const {
        return (dir_ / "flash.bin").string();
    }
    std::string logPath() const {
        return (dir_ / "fake-uno.log").string();
    }
    // Its --trace output and error messages so far.
    std::string log() const {
        auto bytes = readFile(logPath());
        return {bytes.begin(), bytes.end()};
    }
    // The flash image as last written: when programming mode was left, or at stop().
    std::vector<std::uint8_t> flash() const {
        if (!std::filesystem::exists(flashPath()))
            detail::fail("fake-uno has not written a flash image yet (" + flashPath() + ")");
        return readFile(flashPath());
    }
    bool running() const {
        return pid_ > 0;
    }

    // SIGTERM (or `signal`), then waits; SIGKILL if it hangs. Returns its exit status (-1 if it
    // did not exit normally). Later calls return the first result.
    int stop(int signal = SIGTERM) {
        if (pid_ > 0) {
            kill(pid_, signal);
            int status = 0;
            if (!detail::waitFor(pid_, 5s, status)) {
                kill(pid_, SIGKILL);
                detail::waitFor(pid_, 5s, status);
            }
            ProcessResult result;
            detail::decodeStatus(status, result);
            exitCode_ = result.exitCode;
            pid_ = -1;
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
        return exitCode_;
    }

private:
    std::string readFirstLine(std::chrono::milliseconds timeout) {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (line.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms)
                detail::fail("fake-uno did not announce its port within " + std::to_string(timeout.count()) +
                             " ms; log:\n" + log());
            pollfd pfd{stdout_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[256];
            ssize_t n = read(stdout_, buffer, sizeof buffer);
            if (n == 0)
                detail::fail("fake-uno exited before announcing its port; log:\n" + log());
            if (n > 0)
                line.append(buffer, static_cast<std::size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }

    TempDir dir_;
    pid_t pid_ = -1;
    int stdout_ = -1;
    int exitCode_ = -1;
    std::string device_;
};

} // namespace fakeuno::harness
