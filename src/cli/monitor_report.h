// SPDX-License-Identifier: MIT
#pragma once

#include "monitor/expect_check.h"
#include "monitor/line_assembler.h"
#include "monitor/serial_monitor.h"

#include <optional>
#include <ostream>
#include <string>

namespace trevanic::cli {

// What the monitor is asked to do on the command line.
struct MonitorOrder {
    std::string port; // a device path
    int rate = 115200;
    std::optional<std::string> expect;
    double expectSeconds = 10;
    bool json = false;
};

// The board's output on the command line: its lines on standard output (invalid bytes as \xHH),
// our notes on standard error, or JSON lines (board_line, expect) with --json. It ends when the
// expected text is seen or its time runs out, when the port goes away, or on a cancel.
class MonitorReport final : public SerialMonitorListener {
public:
    MonitorReport(SerialMonitor& monitor, std::ostream& out, std::ostream& err, MonitorOrder order);

    // Opens the port; false (with the exit code set) when it cannot be opened.
    bool Start();
    // Ctrl+C and its kin: the normal way to end a monitor without --expect.
    void Cancel();

    bool Done() const { return exitCode_.has_value(); }
    int ExitCode() const { return exitCode_.value_or(0); }

    void MonitorBytes(std::string_view bytes) override;
    void MonitorPortGone(const std::string& reason) override;
    void MonitorAlarm() override;

private:
    void Line(const std::string& line);
    void Note(const std::string& text);
    void Expected(const std::optional<ExpectResult>& result);
    void End(int exitCode);

    SerialMonitor& monitor_;
    std::ostream& out_;
    std::ostream& err_;
    MonitorOrder order_;
    LineAssembler lines_;
    std::optional<ExpectCheck> expect_;
    std::optional<int> exitCode_;
};

} // namespace trevanic::cli
