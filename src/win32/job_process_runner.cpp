// SPDX-License-Identifier: MIT
#include "win32/job_process_runner.h"

#include "upload/windows_status.h"
#include "win32/owned_window_proc.h"
#include "win32/system_message.h"
#include "win32/utf.h"
#include "win32/window_class.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace trevanic::win32 {

namespace {

constexpr wchar_t kClassName[] = L"Trevanic.ToolRun";
constexpr UINT kEventsWaiting = WM_APP + 1;
// The exit code a cancelled tool is given; it tells a cancelled run from one that ended itself.
constexpr UINT kCancelledExitCode = 0xC000013A; // STATUS_CONTROL_C_EXIT, as Ctrl+C ends a console program
constexpr DWORD kReadSize = 4096;
// How long the reader may take to drain the pipe once everything that held it open has ended.
constexpr DWORD kDrainMs = 2000;

// Tools that colour or buffer their output when they think nobody reads it along are told not to.
constexpr const wchar_t* kToolVariables[] = {L"NO_COLOR=1", L"PYTHONUNBUFFERED=1"};

std::wstring_view NameOf(std::wstring_view entry) {
    // "=C:=C:\dir" entries begin with their own equals sign.
    return entry.substr(0, entry.find(L'=', 1));
}

bool NameLess(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_LESS_THAN;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// The program's environment with the tool's variables set, sorted by name as Windows keeps it.
std::wstring ToolEnvironment() {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            const std::wstring_view text(entry);
            const bool replaced =
                std::any_of(std::begin(kToolVariables), std::end(kToolVariables),
                            [&](const wchar_t* own) { return SameName(NameOf(own), NameOf(text)); });
            if (!replaced)
                entries.emplace_back(text);
        }
        FreeEnvironmentStringsW(block);
    }
    entries.insert(entries.end(), std::begin(kToolVariables), std::end(kToolVariables));
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return NameLess(NameOf(a), NameOf(b));
    });
    std::wstring environment;
    for (const auto& entry : entries) {
        environment += entry;
        environment += L'\0';
    }
    environment += L'\0';
    return environment;
}

// Neither limit that would let a process leave the job (BREAKAWAY_OK, SILENT_BREAKAWAY_OK) is set:
// whatever the tool starts stays inside, also when it asks to break away.
ScopedHandle CreateKillOnCloseJob() {
    ScopedHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        job.Reset();
    return job;
}

ScopedHandle OpenNulForReading() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ScopedHandle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                    OPEN_EXISTING, 0, nullptr));
}

// Reads the error first, before any other call can change it.
std::string Failure(const char* step, DWORD error = GetLastError()) {
    return std::string(step) + ": " + SystemMessage(error);
}

// Windows ends a crashed program with an error status of the system's own range.
bool IsCrashStatus(DWORD exitCode) {
    return exitCode >= 0xC0000000 && exitCode <= 0xC0FFFFFF;
}

// Only the two handles meant for the tool go to it, not whatever else the program has open for
// inheritance at that moment.
class InheritedHandles {
public:
    InheritedHandles(HANDLE input, HANDLE output) : handles_{input, output} {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            list_ = list;
            if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                           sizeof handles_, nullptr, nullptr)) {
                DeleteProcThreadAttributeList(list_);
                list_ = nullptr;
            }
        }
    }
    ~InheritedHandles() {
        if (list_)
            DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    HANDLE handles_[2];
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

} // namespace

struct JobProcessRunner::ActiveRun {
    JobProcessRunner* runner;
    unsigned id;
    ScopedHandle job;
    ScopedHandle process;
    ScopedHandle output; // the pipe's reading end
    ScopedHandle reader;
    ScopedHandle waiter;
    std::atomic<bool> cancelled{false};
};

JobProcessRunner::JobProcessRunner(HINSTANCE instance) {
    RegisterWindowClass(instance, kClassName, &OwnedWindowProc<JobProcessRunner>, nullptr);
    CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

JobProcessRunner::~JobProcessRunner() {
    CancelAndWait();
    if (window_)
        DestroyWindow(window_);
}

void JobProcessRunner::Attach(HWND window) {
    window_ = window;
}

void JobProcessRunner::Detach() {
    window_ = nullptr;
}

LRESULT JobProcessRunner::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEventsWaiting) {
        DeliverEvents();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void JobProcessRunner::Start(const Command& command, ToolRunListener& listener) {
    if (active_) {
        // One run at a time: the one under way keeps its listener.
        Post({run_, true, {}, RunResult::CouldNotStart("another tool is still running"), &listener});
        return;
    }
    ++run_;
    listener_ = &listener;
    if (std::string failure = Launch(command); !failure.empty())
        Post({run_, true, {}, RunResult::CouldNotStart(std::move(failure))}); // heard from the message loop
}

// Starts the tool in its job and the two threads that watch it; the reason when it cannot.
std::string JobProcessRunner::Launch(const Command& command) {
    std::wstring commandLine = Widen(command.WindowsCommandLine());
    if (commandLine.size() + 1 > kMaxCommandLineCharacters)
        return "the command line is " + std::to_string(commandLine.size()) +
               " characters long; Windows starts no program with more than " +
               std::to_string(kMaxCommandLineCharacters - 1);

    auto run = std::make_unique<ActiveRun>();
    run->runner = this;
    run->id = run_;
    run->job = CreateKillOnCloseJob();
    if (!run->job)
        return Failure("creating the job for the tool");

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    ScopedHandle outputWrite;
    if (!CreatePipe(run->output.Receive(), outputWrite.Receive(), &inherited, 0))
        return Failure("creating the output pipe");
    SetHandleInformation(run->output.Get(), HANDLE_FLAG_INHERIT, 0);
    const ScopedHandle input = OpenNulForReading();
    if (!input)
        return Failure("opening NUL for the tool's input");

    const InheritedHandles handles(input.Get(), outputWrite.Get());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.Get();
    startup.StartupInfo.hStdOutput = outputWrite.Get();
    startup.StartupInfo.hStdError = outputWrite.Get();
    startup.lpAttributeList = handles.List();
    DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
    if (handles.List())
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    std::wstring environment = ToolEnvironment();
    PROCESS_INFORMATION started{};
    // No application name: the system takes the program from the quoted first item and adds .exe.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                        nullptr, &startup.StartupInfo, &started))
        return SystemMessage(GetLastError());
    // Only the tool writes into the pipe from now on, so the reader sees its end when the tool's
    // last process is gone.
    outputWrite.Reset();
    const ScopedHandle mainThread(started.hThread);
    run->process.Reset(started.hProcess);
    // In the job before it runs a single instruction, so nothing it starts can escape the job.
    if (!AssignProcessToJobObject(run->job.Get(), run->process.Get())) {
        const std::string why = Failure("putting the tool in its job");
        TerminateProcess(run->process.Get(), kCancelledExitCode);
        return why;
    }
    ResumeThread(mainThread.Get());

    run->reader.Reset(CreateThread(nullptr, 0, &ReadOutput, run.get(), 0, nullptr));
    if (!run->reader) {
        const std::string why = Failure("starting the output reader");
        TerminateJobObject(run->job.Get(), kCancelledExitCode);
        return why;
    }
    run->waiter.Reset(CreateThread(nullptr, 0, &WaitForEnd, run.get(), 0, nullptr));
    if (!run->waiter) {
        const std::string why = Failure("starting the wait for the tool");
        TerminateJobObject(run->job.Get(), kCancelledExitCode);
        WaitForSingleObject(run->reader.Get(), kDrainMs); // the job's end closes the pipe
        CancelSynchronousIo(run->reader.Get());
        WaitForSingleObject(run->reader.Get(), INFINITE);
        return why;
    }
    active_ = std::move(run);
    return {};
}

DWORD WINAPI JobProcessRunner::ReadOutput(void* parameter) {
    auto& run = *static_cast<ActiveRun*>(parameter);
    std::string buffer(kReadSize, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(run.output.Get(), buffer.data(), kReadSize, &read, nullptr))
            break; // every writer is gone, or the read was cancelled
        if (read > 0)
            run.runner->Post({run.id, false, buffer.substr(0, read), {}});
    }
    return 0;
}

DWORD WINAPI JobProcessRunner::WaitForEnd(void* parameter) {
    auto& run = *static_cast<ActiveRun*>(parameter);
    RunResult result = RunResult::CouldNotStart("waiting for the tool failed");
    if (WaitForSingleObject(run.process.Get(), INFINITE) == WAIT_OBJECT_0)
        result = EndingOf(run);
    // The tool is gone; what it started and left running ends with it, or it would keep the port
    // (and the output) open for as long as it runs.
    TerminateJobObject(run.job.Get(), kCancelledExitCode);
    if (WaitForSingleObject(run.reader.Get(), kDrainMs) == WAIT_TIMEOUT)
        CancelSynchronousIo(run.reader.Get());
    WaitForSingleObject(run.reader.Get(), INFINITE);
    run.runner->Post({run.id, true, {}, std::move(result)});
    return 0;
}

RunResult JobProcessRunner::EndingOf(const ActiveRun& run) {
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(run.process.Get(), &exitCode))
        return RunResult::CouldNotStart(Failure("reading the tool's exit code"));
    if (run.cancelled && exitCode != 0)
        return RunResult::Cancelled();
    const auto status = static_cast<std::int32_t>(exitCode);
    if (IsCrashStatus(exitCode))
        return RunResult::CrashedWithStatus(status, "status " + WindowsStatusText(status));
    return RunResult::Exited(status);
}

void JobProcessRunner::Post(Event event) {
    bool notify = false;
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        notify = !std::exchange(notified_, true);
    }
    if (notify)
        PostMessageW(window_, kEventsWaiting, 0, 0);
}

void JobProcessRunner::DeliverEvents() {
    std::deque<Event> events;
    {
        const std::lock_guard lock(mutex_);
        events.swap(events_);
        notified_ = false;
    }
    // Output that piled up since the last delivery goes out as one piece.
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event& event = events[i];
        while (!event.ended && i + 1 < events.size() && !events[i + 1].ended &&
               events[i + 1].run == event.run)
            event.output += events[++i].output;
        Deliver(event);
    }
}

void JobProcessRunner::Deliver(Event& event) {
    if (event.refused) {
        event.refused->ToolEnded(event.result);
        return;
    }
    if (event.run != run_ || !listener_)
        return; // a run that was cancelled and waited for, or replaced
    if (!event.ended) {
        listener_->ToolOutput(event.output);
        return;
    }
    Join();
    ToolRunListener* listener = std::exchange(listener_, nullptr);
    listener->ToolEnded(event.result); // may start the next run
}

void JobProcessRunner::Join() {
    if (!active_)
        return;
    WaitForSingleObject(active_->waiter.Get(), INFINITE); // it waits for the reader itself
    active_.reset();                                      // closing the job ends what may be left
}

void JobProcessRunner::Cancel() {
    if (!active_)
        return;
    active_->cancelled = true;
    TerminateJobObject(active_->job.Get(), kCancelledExitCode);
}

void JobProcessRunner::CancelAndWait() {
    Cancel();
    Join();
    ++run_; // whatever this run still had in the queue is never delivered
    listener_ = nullptr;
}

} // namespace trevanic::win32
