// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace trevanic {

// The window that shows a tool at work: its command line, its output as a terminal would show
// it, a progress bar with the stage, and the program's own notes. The text stays until the next
// upload so it can be read, copied and saved.
class ConsoleView {
public:
    virtual ~ConsoleView() = default;

    // Starts a new log and brings the window to the front. The title names the tool; the log
    // file name is what "Save log" proposes.
    virtual void Begin(const std::string& title, const std::string& logFileName) = 0;
    // A line of the program's own: a command line, a finding, a verdict.
    virtual void AppendNote(const std::string& text) = 0;
    virtual void AppendOutput(std::string_view chunk) = 0;
    // percent: 0..100, or -1 while the stage has none (a busy bar).
    virtual void SetProgress(const std::string& caption, int percent) = 0;
    // While running the window offers Cancel; afterwards Close.
    virtual void SetRunning(bool running) = 0;
    virtual void SetVerifyChecked(bool checked) = 0;
};

// What the console's controls tell the program.
class ConsoleEvents {
public:
    virtual ~ConsoleEvents() = default;
    virtual void CancelPressed() = 0;
    // The user closed the console window.
    virtual void ConsoleClosed() = 0;
    virtual void VerifyToggled(bool checked) = 0;
};

} // namespace trevanic
