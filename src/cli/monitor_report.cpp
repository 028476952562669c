// SPDX-License-Identifier: MIT
#include "cli/monitor_report.h"

#include "cli/exit_codes.h"
#include "cli/text_escape.h"

#include <cmath>
#include <cstdio>

namespace trevanic::cli {

namespace {

// This local overload maps a port-open failure; Other, and any unnamed value, gives 1.
int ExitCodeOf(PortProblem problem) {
    switch (problem) {
    case PortProblem::Missing:
        return kPortNotFound;
    case PortProblem::PermissionDenied:
        return kPermissionDenied;
    case PortProblem::Busy:
        return kPortBusy;
    case PortProblem::Other:
        break;
    }
    return kOtherFailure;
}

// Seconds in JSON: a number with up to three decimals.
std::string JsonSeconds(double seconds) {
    char text[32];
    // Rounds to milliseconds, then prints three decimals and trims trailing zeros and a bare
    // point: 2.5 gives "2.500" and then "2.5", and 3.0 gives "3.000" and then "3".
    std::snprintf(text, sizeof text, "%.3f", std::round(seconds * 1000) / 1000);
    std::string number = text;
    while (number.ends_with('0'))
        number.pop_back();
    if (number.ends_with('.'))
        number.pop_back();
    return number;
}

} // namespace

MonitorReport::MonitorReport(SerialMonitor& monitor, std::ostream& out, std::ostream& err, MonitorOrder order)
    : monitor_(monitor), out_(out), err_(err), order_(std::move(order)) {}

// Only PortOpenError is caught here; the exit code is set from its problem, so Done() is already
// true when this returns false.
bool MonitorReport::Start() {
    try {
        monitor_.Open(order_.port, order_.rate, *this);
    } catch (const PortOpenError& error) {
        err_ << "trevanic-cli: " << WithInvalidUtf8Escaped(order_.port + ": " + error.what()) << "\n";
        End(ExitCodeOf(error.Problem()));
        return false;
    }
    Note("Showing " + order_.port + " at " + std::to_string(order_.rate) + " baud" +
         (order_.expect ? "" : "; Ctrl+C ends") + ".");
    // The check and its alarm are set up only with --expect, and only after the port is open;
    // MonitorAlarm then gives the check its chance to give up.
    if (order_.expect) {
        expect_.emplace(*order_.expect, order_.expectSeconds);
        monitor_.SetAlarm(ExpectAlarmDelay(order_.expectSeconds));
    }
    return true;
}

// Returns early once ended, so a Ctrl+C after an expect verdict or a lost port keeps the first
// exit code; otherwise the unfinished last line is printed before ending.
void MonitorReport::Cancel() {
    if (Done())
        return;
    monitor_.Close();
    for (const auto& line : lines_.Finish())
        Line(line);
    // Without a check, Ctrl+C is how a monitor ends; a check cut short has no answer.
    End(expect_ && !expect_->Decided() ? kCancelled : kWritten);
}

// Lines are printed before the check sees the bytes, so the line holding the expected text appears
// before the expect verdict it triggers.
void MonitorReport::MonitorBytes(std::string_view bytes) {
    for (const auto& line : lines_.Feed(bytes))
        Line(line);
    if (expect_)
        Expected(expect_->Feed(bytes, monitor_.SecondsOpen()));
}

void MonitorReport::MonitorPortGone(const std::string& reason) {
    for (const auto& line : lines_.Finish())
        Line(line);
    Note("The port " + order_.port + " is gone (" + reason + ").");
    if (expect_)
        Expected(expect_->GiveUp());
    // Drops any code Expected just set, such as 12 from GiveUp, so a vanished port always ends
    // with the port-not-found code.
    exitCode_.reset();
    End(kPortNotFound);
}

// Without --expect there is no check, and the alarm does nothing.
void MonitorReport::MonitorAlarm() {
    if (expect_)
        Expected(expect_->GiveUp());
}

void MonitorReport::Line(const std::string& line) {
    if (order_.json)
        out_ << "{\"event\":\"board_line\",\"text\":" << JsonString(line) << "}\n";
    else
        out_ << WithInvalidUtf8Escaped(line) << "\n";
    out_.flush();
}

void MonitorReport::Note(const std::string& text) {
    if (!order_.json)
        err_ << WithInvalidUtf8Escaped(text) << "\n";
}

// A null result means the check is still undecided. A decided result is always reported, but
// closing the port and setting the exit code happen only if the run has not already ended.
void MonitorReport::Expected(const std::optional<ExpectResult>& result) {
    if (!result)
        return;
    if (order_.json)
        out_ << "{\"event\":\"expect\",\"found\":" << (result->found ? "true" : "false")
             << ",\"text\":" << JsonString(result->text) << ",\"seconds\":" << JsonSeconds(result->seconds)
             << "}\n";
    else
        err_ << WithInvalidUtf8Escaped(ExpectSentence(*result)) << "\n";
    out_.flush();
    if (Done())
        return;
    monitor_.Close();
    for (const auto& line : lines_.Finish())
        Line(line);
    End(result->found ? kWritten : kExpectedTextNotSeen);
}

// Keeps only the first code given; a later call is ignored, which is why MonitorPortGone resets
// the code first.
void MonitorReport::End(int exitCode) {
    if (!exitCode_)
        exitCode_ = exitCode;
}

} // namespace trevanic::cli
