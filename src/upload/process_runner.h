// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"

#include <cstdint>
#include <string>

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
};

// Starts a command in a console the user can see, waits for its end and tells how it ended.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual RunResult Run(const Command& command) = 0;
};

} // namespace trevanic
