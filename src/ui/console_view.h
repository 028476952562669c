// SPDX-License-Identifier: MIT
#pragma once

#include "monitor/monitor_options.h"

#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// The window that shows a tool at work: its command line, its output as a terminal would show
// it, a progress bar with the stage, and the program's own notes. The text stays until the next
// upload so it can be read, copied and saved.
class ConsoleView {
public:
    virtual ~ConsoleView() = default;

    // Starts a new log and shows the window beside the main window, which keeps the focus (its
    // upload button is the way to cancel). The title names the tool; the log file name is what
    // "Save log" proposes.
    virtual void Begin(const std::string& title, const std::string& logFileName) = 0;
    // Brings the window up with the log it holds, for the user who asked for it.
    virtual void Show() = 0;
    // A line of the program's own: a command line, a finding, a verdict.
    virtual void AppendNote(const std::string& text) = 0;
    virtual void AppendOutput(std::string_view chunk) = 0;
    // percent: 0..100, or -1 while the stage has none (a busy bar).
    virtual void SetProgress(const std::string& caption, int percent) = 0;
    // The one button that stops a run or, after it, puts the window away.
    virtual void SetStopOrCloseCaption(const std::string& caption) = 0;
    virtual void SetVerifyChecked(bool checked) = 0;
    // The monitor's controls: the rates offered, then what the settings hold.
    virtual void SetMonitorRates(const std::vector<std::string>& rates) = 0;
    virtual void SetMonitorOptions(const MonitorOptions& options) = 0;
    // Stop and Reset are usable while the board's port is open.
    virtual void SetMonitoring(bool monitoring) = 0;
    // Puts the window away; the log stays for the next look.
    virtual void Hide() = 0;
};

// What the console's controls tell the program.
class ConsoleEvents {
public:
    virtual ~ConsoleEvents() = default;
    virtual void StopOrClosePressed() = 0;
    virtual void EscapePressed() = 0;
    // The user closed the console window by its frame; it is hidden already.
    virtual void ConsoleClosed() = 0;
    virtual void VerifyToggled(bool checked) = 0;
    // "Show the board's output after upload", the rate box, the Expect text and its time limit,
    // each as the user left it (the texts as typed).
    virtual void MonitorToggled(bool checked) = 0;
    virtual void MonitorRateChosen(const std::string& rate) = 0;
    virtual void ExpectTextChanged(const std::string& text) = 0;
    virtual void ExpectTimeoutChanged(const std::string& seconds) = 0;
    virtual void MonitorStopPressed() = 0;
    virtual void ResetPressed() = 0;
    // "Save log…" could not write the file the user chose.
    virtual void LogSaveFailed(const std::string& path) = 0;
};

} // namespace trevanic
