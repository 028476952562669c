// SPDX-License-Identifier: MIT
#pragma once

#include "monitor/serial_monitor.h"
#include "posix/poll_loop.h"

#include <chrono>

namespace trevanic::posix {

// The board's port through termios on the program's poll loop: raw 8N1, opened exclusively so
// that no other program writes into it meanwhile, read as the bytes arrive.
class TermiosSerialMonitor final : public SerialMonitor {
public:
    explicit TermiosSerialMonitor(PollLoop& loop) : loop_(loop) {}
    ~TermiosSerialMonitor() override { Close(); }
    TermiosSerialMonitor(const TermiosSerialMonitor&) = delete;
    TermiosSerialMonitor& operator=(const TermiosSerialMonitor&) = delete;

    void Open(const std::string& port, int rate, SerialMonitorListener& listener) override;
    void Close() override;
    bool IsOpen() const override { return descriptor_ >= 0; }
    void Reset(ResetKind kind) override;
    void SetAlarm(std::chrono::milliseconds delay) override;
    double SecondsOpen() const override;

private:
    void Configure(int rate);
    void Readable();
    void SetLines(bool dataTerminalReady, bool requestToSend);

    PollLoop& loop_;
    int descriptor_ = -1;
    int watch_ = 0;
    int alarm_ = 0;
    int resetPulse_ = 0;
    ResetKind resetting_ = ResetKind::DtrPulse;
    PollLoop::Clock::time_point opened_{};
    SerialMonitorListener* listener_ = nullptr;
};

} // namespace trevanic::posix
