// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trevanic {

// How a run of a flashing tool ended.
struct RunResult {
    enum class Ending { Exited, CouldNotStart, EndedAbnormally };

    Ending ending = Ending::Exited;
    std::int32_t exitStatus = 0; // meaningful when the tool exited
    std::string reason;          // why it could not start or did not end normally

    static RunResult Exited(std::int32_t status) { return {Ending::Exited, status, {}}; }
    static RunResult CouldNotStart(std::string why) { return {Ending::CouldNotStart, 0, std::move(why)}; }
    static RunResult EndedAbnormally(std::string why) { return {Ending::EndedAbnormally, 0, std::move(why)}; }

    bool ExitedCleanly() const { return ending == Ending::Exited && exitStatus == 0; }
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

// Starts a flashing tool without waiting for it. A tool that cannot be started is an ending like
// any other and reaches the listener; like every service, the runner throws only when it fails
// itself.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the command and returns at once; one run at a time.
    virtual void Start(const Command& command, ToolRunListener& listener) = 0;
    // Ends the running tool and every process it started: asked politely first, forced after a
    // short grace. The ending still reaches the listener. Nothing happens when no tool runs.
    virtual void Cancel() = 0;
    // As the program closes: ends the tool as Cancel does and returns once it is gone. The
    // listener hears nothing more from this run.
    virtual void CancelAndWait() = 0;
};

} // namespace trevanic
