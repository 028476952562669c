// SPDX-License-Identifier: MIT
#pragma once

#include "posix/leftover_processes.h"
#include "posix/poll_loop.h"
#include "upload/process_runner.h"

#include <sys/types.h>

namespace trevanic::posix {

// Starts the tool from its argument list, never through a shell, in a process group of its own,
// so that a cancel reaches every process the tool started; what left the group is found by its
// mark when the run ends. Output and the ending come through the loop.
class PosixProcessRunner final : public ProcessRunner {
public:
    // How long a tool may take to end after a polite request before it is killed.
    static constexpr std::chrono::milliseconds kGrace{700};

    explicit PosixProcessRunner(PollLoop& loop);
    ~PosixProcessRunner() override;
    PosixProcessRunner(const PosixProcessRunner&) = delete;
    PosixProcessRunner& operator=(const PosixProcessRunner&) = delete;

    void Start(const Command& command, ToolRunListener& listener) override;
    void Cancel() override;
    void CancelAndWait() override;

private:
    void Refuse(ToolRunListener& listener);
    void Deliver(const RunResult& result);
    void ReadOutput();
    void ChildMayHaveEnded();
    void Ended(int status);
    RunResult EndingOf(int status) const;
    void SignalGroup(int signal) const;
    void EndWhatIsLeft();
    void CloseOutput();

    PollLoop& loop_;
    int childSignal_ = 0;                 // its share of SIGCHLD: every runner on the loop hears each one
    ToolRunListener* listener_ = nullptr; // set from Start until the ending is handed over
    unsigned run_ = 0;                    // an ending of an earlier run is never handed over
    pid_t child_ = 0;                     // also the process group; 0 when none runs
    int output_ = -1;
    int outputWatch_ = 0;
    int graceTimer_ = 0;
    bool cancelled_ = false;
    LeftoverProcesses leftovers_;
};

} // namespace trevanic::posix
