// SPDX-License-Identifier: MIT
#pragma once

#include "qt/console_window.h"
#include "upload/process_runner.h"

#include <memory>

namespace trevanic::qt {

// Starts the tool from its argument list, never through a shell, and shows it working in the
// console window. The call returns when the tool has ended; the program's windows keep painting
// meanwhile but take no input. Closing the console stops the tool.
class QProcessRunner : public ProcessRunner {
public:
    RunResult Run(const Command& command) override;

    // Built on first use: most starts of the program never upload.
    ConsoleWindow& Console();

private:
    std::unique_ptr<ConsoleWindow> console_;
};

} // namespace trevanic::qt
