// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

// How a run of a flashing tool ended.
struct RunResult {
    enum class Ending {
        Exited,        // by itself, with its exit status
        CouldNotStart, // never ran; `reason` says why
        Crashed,       // ended by a fault of its own; `reason` names it
        Cancelled,     // ended by Cancel, with everything it started
    };

    Ending ending = Ending::Exited;
    // The exit status. Windows ends a crashed program with an error status (0xC0000000 and above),
    // which a crash keeps here as the negative number the window's status rule sees.
    std::int32_t exitStatus = 0;
    int signal = 0;     // POSIX: the signal that ended a crashed tool
    std::string reason; // why it could not start, or what the crash was

    static RunResult Exited(std::int32_t status) { return {Ending::Exited, status, 0, {}}; }
    static RunResult CouldNotStart(std::string why) { return {Ending::CouldNotStart, 0, 0, std::move(why)}; }
    static RunResult CrashedBySignal(int signal, std::string what) {
        return {Ending::Crashed, 0, signal, std::move(what)};
    }
    static RunResult CrashedWithStatus(std::int32_t status, std::string what) {
        return {Ending::Crashed, status, 0, std::move(what)};
    }
    static RunResult Cancelled() { return {Ending::Cancelled, 0, 0, {}}; }

    bool ExitedCleanly() const { return ending == Ending::Exited && exitStatus == 0; }
    // The status the tool ended with, when it had one.
    std::optional<std::int32_t> Status() const {
        const bool hasStatus = ending == Ending::Exited || (ending == Ending::Crashed && signal == 0);
        return hasStatus ? std::optional(exitStatus) : std::nullopt;
    }
};

// What a running tool tells the one who started it. Both calls come from the window's event
// loop, never from inside ProcessRunner::Start, so the starter's state is settled when they come.
class ToolRunListener {
public:
    virtual ~ToolRunListener() = default;
    // Raw bytes of the tool's standard output and error, merged, split wherever they came.
    virtual void ToolOutput(std::string_view chunk) = 0;
    // The last call of a run, also for a tool that could not be started.
    virtual void ToolEnded(const RunResult& result) = 0;
};

// Starts a flashing tool without waiting for it. Both programs' runners keep one contract:
// - one run at a time: a Start while a tool runs is refused, and the refusal reaches the new
//   listener as a run that could not start;
// - Cancel ends the tool and everything it started (POSIX: SIGTERM to its process group, SIGKILL
//   after a short grace; Windows has no polite request that console-less tools would hear, so the
//   job ends at once), and it reaches the whole group from the moment Start returns;
// - after any end, normal or cancelled, nothing the tool started is left running;
// - a crash arrives as Crashed with its cause; a start that fails arrives as CouldNotStart with
//   the system's own words, never as a hang.
// Like every service, the runner throws only when it fails itself.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the command and returns at once.
    virtual void Start(const Command& command, ToolRunListener& listener) = 0;
    // The ending still reaches the listener. Nothing happens when no tool runs.
    virtual void Cancel() = 0;
    // As the program closes: ends the tool as Cancel does and returns once it is gone. The
    // listener hears nothing more from this run.
    virtual void CancelAndWait() = 0;
};

} // namespace trevanic
