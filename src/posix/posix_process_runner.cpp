// SPDX-License-Identifier: MIT
#include "posix/posix_process_runner.h"

#include "posix/tool_ending.h"

#include "posix/posix_tool_probe.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevanic::posix {

namespace {

// Plain text: no colour codes, and Python writes as it goes instead of at exit. The mark lets
// the end of the run find what the tool started.
std::vector<std::string> ToolEnvironment(const std::string& mark) {
    const std::vector<std::string> added = {"NO_COLOR=1", "PYTHONUNBUFFERED=1", mark};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& own : added)
            replaced |= std::string_view(own).substr(0, own.find('=')) == name;
        if (!replaced)
            environment.emplace_back(text);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The program as execve wants it: a name without '/' is looked for on the PATH, as QProcess and
// a shell do. Nothing found leaves the name, so execve fails with the system's own words.
std::string ProgramPath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return program;
    return FindProgramOnPath(program).value_or(program);
}

// In the child between fork and exec: only async-signal-safe calls. The error goes back through
// the pipe that exec closes.
[[noreturn]] void BecomeTool(const char* program, char* const* arguments, char* const* environment,
                             int output, int report) {
    ::setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGQUIT})
        ::signal(signal, SIG_DFL);
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0) {
        const int error = errno;
        [[maybe_unused]] const auto written = ::write(report, &error, sizeof error);
        ::_exit(127);
    }
    ::execve(program, arguments, environment);
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

} // namespace

PosixProcessRunner::PosixProcessRunner(PollLoop& loop) : loop_(loop) {
    LeftoverProcesses::AdoptOrphans();
    childSignal_ = loop_.ShareSignal(SIGCHLD, [this] { ChildMayHaveEnded(); });
}

PosixProcessRunner::~PosixProcessRunner() {
    CancelAndWait();
    loop_.DropSignal(childSignal_);
}

void PosixProcessRunner::Start(const Command& command, ToolRunListener& listener) {
    if (listener_) {
        Refuse(listener);
        return;
    }
    listener_ = &listener;
    ++run_;
    cancelled_ = false;

    std::vector<std::string> arguments = command.Arguments();
    const std::string program = ProgramPath(command.Program());
    arguments.insert(arguments.begin(), command.Program());
    std::vector<std::string> environment = ToolEnvironment(leftovers_.NextMark());
    const auto argumentPointers = Pointers(arguments);
    const auto environmentPointers = Pointers(environment);

    int output[2] = {-1, -1};
    int report[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        for (const int end : {output[0], output[1], report[0], report[1]})
            if (end >= 0)
                ::close(end);
        Deliver(RunResult::CouldNotStart(why));
        return;
    }
    const pid_t child = ::fork();
    if (child == 0)
        BecomeTool(program.c_str(), argumentPointers.data(), environmentPointers.data(), output[1],
                   report[1]);
    ::close(output[1]);
    ::close(report[1]);
    if (child < 0) {
        const std::string why = std::strerror(errno);
        ::close(output[0]);
        ::close(report[0]);
        Deliver(RunResult::CouldNotStart(why));
        return;
    }
    // Both sides set the group, whichever comes first, so a cancel at once reaches it.
    ::setpgid(child, child);
    child_ = child;

    // The report pipe closes at exec; a failed exec writes its error first.
    int error = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == sizeof error) {
        ::close(output[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        child_ = 0;
        Deliver(RunResult::CouldNotStart(std::strerror(error)));
        return;
    }
    output_ = output[0];
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    outputWatch_ = loop_.Watch(output_, [this] { ReadOutput(); });
    // The tool may have ended before the signal's handler was there to hear it.
    loop_.Post([this, run = run_] {
        if (run == run_)
            ChildMayHaveEnded();
    });
}

// One run at a time: the one under way keeps its listener; the new one hears why, later.
void PosixProcessRunner::Refuse(ToolRunListener& listener) {
    loop_.Post(
        [&listener] { listener.ToolEnded(RunResult::CouldNotStart("another tool is still running")); });
}

void PosixProcessRunner::ReadOutput() {
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(output_, buffer.data(), buffer.size());
        if (got > 0) {
            if (listener_)
                listener_->ToolOutput(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            if (output_ < 0)
                return; // the listener ended the run meanwhile
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            CloseOutput(); // every writer is gone; the ending comes with the child's status
        return;
    }
}

void PosixProcessRunner::CloseOutput() {
    if (output_ < 0)
        return;
    loop_.Unwatch(outputWatch_);
    ::close(output_);
    output_ = -1;
}

void PosixProcessRunner::ChildMayHaveEnded() {
    if (child_ <= 0)
        return;
    int status = 0;
    pid_t ended = 0;
    do
        ended = ::waitpid(child_, &status, WNOHANG);
    while (ended < 0 && errno == EINTR);
    if (ended == child_)
        Ended(status);
}

void PosixProcessRunner::Ended(int status) {
    if (graceTimer_) {
        loop_.CancelTimer(graceTimer_);
        graceTimer_ = 0;
    }
    EndWhatIsLeft(); // a child left running would keep the port open
    // What the tool wrote last is still in the pipe; nothing can write more now.
    if (output_ >= 0)
        ReadOutput();
    CloseOutput();
    child_ = 0;
    Deliver(EndingOf(status));
}

RunResult PosixProcessRunner::EndingOf(int status) const {
    const bool bySignal = WIFSIGNALED(status);
    return EndingOfTool(cancelled_, bySignal, bySignal ? WTERMSIG(status) : WEXITSTATUS(status));
}

void PosixProcessRunner::EndWhatIsLeft() {
    SignalGroup(SIGKILL);
    leftovers_.EndMarked();
}

// The ending goes out once, from the loop, after Start has returned.
void PosixProcessRunner::Deliver(const RunResult& result) {
    if (!listener_)
        return;
    loop_.Post([this, run = run_, result] {
        if (run != run_ || !listener_)
            return; // waited for and dropped meanwhile
        std::exchange(listener_, nullptr)->ToolEnded(result);
    });
}

void PosixProcessRunner::Cancel() {
    if (child_ <= 0 || cancelled_)
        return;
    cancelled_ = true;
    SignalGroup(SIGTERM);
    graceTimer_ = loop_.After(kGrace, [this] {
        graceTimer_ = 0;
        SignalGroup(SIGKILL);
    });
}

void PosixProcessRunner::CancelAndWait() {
    listener_ = nullptr;
    if (graceTimer_) {
        loop_.CancelTimer(graceTimer_);
        graceTimer_ = 0;
    }
    if (child_ > 0) {
        SignalGroup(SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + kGrace;
        bool ended = false;
        while (!(ended = ::waitpid(child_, &status, WNOHANG) == child_) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!ended) {
            SignalGroup(SIGKILL);
            ::waitpid(child_, &status, 0);
        }
    }
    EndWhatIsLeft();
    CloseOutput();
    child_ = 0;
}

void PosixProcessRunner::SignalGroup(int signal) const {
    if (child_ > 0)
        ::kill(-child_, signal);
}

} // namespace trevanic::posix
