// SPDX-License-Identifier: MIT
#pragma once

#include "monitor/serial_monitor.h"
#include "win32/scoped_handles.h"

#include <windows.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>

namespace trevanic::win32 {

// The board's port through the Win32 communications API. A thread reads what has arrived with
// overlapped I/O, then waits for the next byte with an overlapped WaitCommEvent (no polling), and
// hands what it reads to a message-only window, so the listener hears of it from the window
// thread's message loop; the alarm and the reset pulse are that window's timers.
class CommSerialMonitor final : public SerialMonitor {
public:
    explicit CommSerialMonitor(HINSTANCE instance);
    ~CommSerialMonitor() override;
    CommSerialMonitor(const CommSerialMonitor&) = delete;
    CommSerialMonitor& operator=(const CommSerialMonitor&) = delete;

    void Open(const std::string& port, int rate, SerialMonitorListener& listener) override;
    void Close() override;
    bool IsOpen() const override { return port_.IsValid(); }
    void Reset(ResetKind kind) override;
    void SetAlarm(std::chrono::milliseconds delay) override;
    double SecondsOpen() const override;

private:
    struct Event {
        unsigned opening;
        bool gone;
        std::string bytes; // or, when gone, why
    };

    template <typename Owner> friend LRESULT CALLBACK OwnedWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND window) { window_ = window; }
    void Detach() { window_ = nullptr; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void Configure(int rate);
    void SetLines(bool dataTerminalReady, bool requestToSend);
    void EndReset();
    static DWORD WINAPI ReadPort(void* monitor);
    void Read(unsigned opening);
    void Post(Event event);
    void DeliverEvents();

    HWND window_ = nullptr;
    ScopedHandle port_;
    ScopedHandle stop_; // set to end the reading thread
    ScopedHandle reader_;
    unsigned opening_ = 0; // events of an earlier opening are dropped
    ResetKind resetting_ = ResetKind::DtrPulse;
    std::chrono::steady_clock::time_point opened_{};
    SerialMonitorListener* listener_ = nullptr;

    std::mutex mutex_; // guards what the thread hands over
    std::deque<Event> events_;
    bool notified_ = false;
};

} // namespace trevanic::win32
