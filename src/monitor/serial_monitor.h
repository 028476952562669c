// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trevanic {

// How a board is restarted from its serial port.
enum class ResetKind {
    DtrPulse,      // Uno/Nano: the auto-reset capacitor turns a DTR pulse into a reset
    EspNormalBoot, // ESP boards: EN pulled low by RTS while DTR keeps GPIO0 high, so not the loader
};

ResetKind ResetKindFor(int boardIndex);

// Why a port could not be opened, for a program whose exit code tells the cause.
enum class PortProblem { Missing, PermissionDenied, Busy, Other };

class PortOpenError : public std::runtime_error {
public:
    PortOpenError(PortProblem problem, const std::string& message)
        : std::runtime_error(message), problem_(problem) {}
    PortProblem Problem() const { return problem_; }

private:
    PortProblem problem_;
};

// What an open port reports. Every call comes from the event loop.
class SerialMonitorListener {
public:
    virtual ~SerialMonitorListener() = default;
    // Bytes as the board sent them, in pieces split anywhere.
    virtual void MonitorBytes(std::string_view bytes) = 0;
    // The port failed or disappeared (a board unplugged); it is closed already.
    virtual void MonitorPortGone(const std::string& reason) = 0;
    // The alarm set by SetAlarm rang.
    virtual void MonitorAlarm() = 0;
};

// A serial port opened to read what a board sends. Each shell implements it with its system's
// serial library; the core decides when to open, what to show and when to stop.
class SerialMonitor {
public:
    virtual ~SerialMonitor() = default;
    // Opens the port (a device path) at the rate, 8N1 without flow control, drops what was
    // received before, and reports to the listener until Close. Throws PortOpenError with a
    // message the user can read when the port cannot be opened.
    virtual void Open(const std::string& port, int rate, SerialMonitorListener& listener) = 0;
    // Releases the port; nothing more is reported. Harmless when it is not open.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Restarts the board the way its kind is restarted. Throws when the port refuses it.
    virtual void Reset(ResetKind kind) = 0;
    // One MonitorAlarm after the delay, replacing an alarm already set; Close cancels it.
    virtual void SetAlarm(std::chrono::milliseconds delay) = 0;
    // Seconds since the port was opened.
    virtual double SecondsOpen() const = 0;
};

} // namespace trevanic
