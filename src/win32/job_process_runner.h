// SPDX-License-Identifier: MIT
#pragma once

#include "upload/process_runner.h"
#include "win32/scoped_handles.h"

#include <windows.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace trevanic::win32 {

// The longest command line CreateProcessW takes, its terminating NUL included.
inline constexpr std::size_t kMaxCommandLineCharacters = 32767;

// Starts the command's Windows command line, unchanged, without a console window of its own, its
// standard output and error in one pipe and its input from NUL. The tool runs in a job object
// that nothing can leave, so Cancel, and every end, ends it together with every process it
// started. A thread reads the pipe and another
// waits for the end; both hand what they see to a message-only window of the runner, so the
// listener hears of it from the window thread's message loop.
class JobProcessRunner final : public ProcessRunner {
public:
    explicit JobProcessRunner(HINSTANCE instance);
    ~JobProcessRunner() override;
    JobProcessRunner(const JobProcessRunner&) = delete;
    JobProcessRunner& operator=(const JobProcessRunner&) = delete;

    void Start(const Command& command, ToolRunListener& listener) override;
    void Cancel() override;
    void CancelAndWait() override;

    bool IsRunning() const { return active_ != nullptr; }

private:
    struct ActiveRun;
    struct Event {
        unsigned run;
        bool ended;
        std::string output;
        RunResult result;
        ToolRunListener* refused = nullptr; // a start refused while another run goes on
    };

    template <typename Owner> friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND window);
    void Detach();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    std::string Launch(const Command& command);
    void Post(Event event);
    void DeliverEvents();
    void Deliver(Event& event);
    void Join();
    static DWORD WINAPI ReadOutput(void* run);
    static DWORD WINAPI WaitForEnd(void* run);
    static RunResult EndingOf(const ActiveRun& run);

    HWND window_ = nullptr;
    ToolRunListener* listener_ = nullptr;
    unsigned run_ = 0; // events of earlier runs are dropped
    std::unique_ptr<ActiveRun> active_;

    std::mutex mutex_; // guards what the threads hand over
    std::deque<Event> events_;
    bool notified_ = false;
};

} // namespace trevanic::win32
