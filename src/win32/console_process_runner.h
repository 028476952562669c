// SPDX-License-Identifier: MIT
#pragma once

#include "upload/process_runner.h"

namespace trevanic::win32 {

// Starts the command's Windows command line, unchanged, in a new console the user can see, and
// waits for its end while the program's windows repaint but take no input.
class ConsoleProcessRunner : public ProcessRunner {
public:
    RunResult Run(const Command& command) override;
};

} // namespace trevanic::win32
