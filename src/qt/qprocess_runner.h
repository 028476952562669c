#pragma once

#include "qt/console_window.h"
#include "upload/process_runner.h"

namespace trevanic::qt {

// Starts the tool from its argument list, never through a shell, and shows it working in the
// console window. The call returns when the tool has ended; the program's windows keep painting
// meanwhile but take no input. Closing the console stops the tool.
class QProcessRunner : public ProcessRunner {
public:
    RunResult Run(const Command& command) override;

    ConsoleWindow& Console() { return console_; }

private:
    ConsoleWindow console_;
};

} // namespace trevanic::qt
