// SPDX-License-Identifier: MIT
#include "win32/comm_serial_monitor.h"

#include "win32/owned_window_proc.h"
#include "win32/system_message.h"
#include "win32/utf.h"
#include "win32/window_class.h"

#include <stdexcept>
#include <utility>

namespace trevanic::win32 {

namespace {

constexpr wchar_t kClassName[] = L"Trevanic.SerialMonitor";
constexpr UINT kEventsWaiting = WM_APP + 1;
constexpr UINT_PTR kAlarmTimer = 1;
constexpr UINT_PTR kResetTimer = 2;
// Long enough for the Uno's reset capacitor and the ESP's EN line, as the boards' own tools hold it.
constexpr UINT kResetPulseMs = 100;

PortProblem ProblemOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return PortProblem::Missing;
    case ERROR_ACCESS_DENIED: // what Windows answers for a port another program holds
    case ERROR_SHARING_VIOLATION:
        return PortProblem::Busy;
    default:
        return PortProblem::Other;
    }
}

// COM10 and above open only by their device path; the short ones take it too.
std::wstring DevicePath(const std::string& port) {
    const std::wstring name = Widen(port);
    return name.starts_with(L"\\\\.\\") ? name : L"\\\\.\\" + name;
}

} // namespace

CommSerialMonitor::CommSerialMonitor(HINSTANCE instance) {
    RegisterWindowClass(instance, kClassName, &OwnedWindowProc<CommSerialMonitor>, nullptr);
    CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

CommSerialMonitor::~CommSerialMonitor() {
    Close();
    if (window_)
        DestroyWindow(window_);
}

void CommSerialMonitor::Open(const std::string& port, int rate, SerialMonitorListener& listener) {
    Close();
    port_.Reset(CreateFileW(DevicePath(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr));
    if (!port_) {
        const DWORD error = GetLastError();
        throw PortOpenError(ProblemOf(error), SystemMessage(error));
    }
    try {
        Configure(rate);
        stop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!stop_)
            throw PortOpenError(PortProblem::Other, SystemMessage(GetLastError()));
    } catch (...) {
        port_.Reset();
        throw;
    }
    // What the bootloader answered the tool is not the board's output.
    PurgeComm(port_.Get(), PURGE_RXCLEAR | PURGE_RXABORT);
    opened_ = std::chrono::steady_clock::now();
    listener_ = &listener;
    ++opening_;
    reader_.Reset(CreateThread(nullptr, 0, &ReadPort, this, 0, nullptr));
    if (!reader_) {
        const DWORD error = GetLastError();
        Close();
        throw PortOpenError(PortProblem::Other, SystemMessage(error));
    }
}

// 8N1 without flow control, DTR and RTS raised as other terminals leave them. A read takes what
// is there and returns at once; the thread waits for the next byte with WaitCommEvent.
void CommSerialMonitor::Configure(int rate) {
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(port_.Get(), &settings))
        throw PortOpenError(PortProblem::Other, SystemMessage(GetLastError()));
    settings.BaudRate = static_cast<DWORD>(rate);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fNull = FALSE;
    settings.fAbortOnError = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    if (!SetCommState(port_.Get(), &settings))
        throw PortOpenError(PortProblem::Other, SystemMessage(GetLastError()));
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!SetCommTimeouts(port_.Get(), &timeouts) || !SetCommMask(port_.Get(), EV_RXCHAR))
        throw PortOpenError(PortProblem::Other, SystemMessage(GetLastError()));
}

void CommSerialMonitor::Close() {
    listener_ = nullptr;
    if (window_) {
        KillTimer(window_, kAlarmTimer);
        KillTimer(window_, kResetTimer);
    }
    if (reader_) {
        SetEvent(stop_.Get());
        WaitForSingleObject(reader_.Get(), INFINITE);
        reader_.Reset();
    }
    stop_.Reset();
    port_.Reset();
    const std::lock_guard lock(mutex_);
    events_.clear();
}

DWORD WINAPI CommSerialMonitor::ReadPort(void* monitor) {
    auto* self = static_cast<CommSerialMonitor*>(monitor);
    self->Read(self->opening_);
    return 0;
}

// On the reading thread: what has arrived is read at once; then the thread waits for the next
// byte (EV_RXCHAR) together with the stop event, so an idle port costs nothing.
void CommSerialMonitor::Read(unsigned opening) {
    ScopedHandle completed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!completed) {
        Post({opening, true, SystemMessage(GetLastError())});
        return;
    }
    // Waits for an overlapped operation; false when the stop event came first.
    const auto finish = [&](OVERLAPPED& operation, DWORD& transferred) {
        const HANDLE waits[] = {stop_.Get(), completed.Get()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            CancelIoEx(port_.Get(), &operation);
            GetOverlappedResult(port_.Get(), &operation, &transferred, TRUE);
            return false;
        }
        return true;
    };
    char buffer[4096];
    for (;;) {
        OVERLAPPED read{};
        read.hEvent = completed.Get();
        ResetEvent(completed.Get());
        DWORD got = 0;
        if (!ReadFile(port_.Get(), buffer, sizeof buffer, nullptr, &read) &&
            GetLastError() != ERROR_IO_PENDING) {
            Post({opening, true, SystemMessage(GetLastError())}); // a USB adapter unplugged
            return;
        }
        if (!finish(read, got))
            return;
        if (!GetOverlappedResult(port_.Get(), &read, &got, FALSE)) {
            Post({opening, true, SystemMessage(GetLastError())});
            return;
        }
        if (got > 0) {
            Post({opening, false, std::string(buffer, got)});
            continue;
        }
        OVERLAPPED wait{};
        wait.hEvent = completed.Get();
        ResetEvent(completed.Get());
        DWORD events = 0;
        if (!WaitCommEvent(port_.Get(), &events, &wait) && GetLastError() != ERROR_IO_PENDING) {
            Post({opening, true, SystemMessage(GetLastError())});
            return;
        }
        DWORD ignored = 0;
        if (!finish(wait, ignored))
            return;
        if (!GetOverlappedResult(port_.Get(), &wait, &ignored, FALSE)) {
            Post({opening, true, SystemMessage(GetLastError())});
            return;
        }
    }
}

void CommSerialMonitor::Post(Event event) {
    bool notify = false;
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        notify = !std::exchange(notified_, true);
    }
    if (notify)
        PostMessageW(window_, kEventsWaiting, 0, 0);
}

// Bytes that piled up since the last delivery go out as one piece.
void CommSerialMonitor::DeliverEvents() {
    std::deque<Event> events;
    {
        const std::lock_guard lock(mutex_);
        events.swap(events_);
        notified_ = false;
    }
    std::string bytes;
    for (auto& event : events) {
        if (event.opening != opening_ || !listener_)
            continue;
        if (!event.gone) {
            bytes += event.bytes;
            continue;
        }
        if (!bytes.empty())
            listener_->MonitorBytes(std::exchange(bytes, {}));
        SerialMonitorListener* listener = listener_;
        Close();
        if (listener)
            listener->MonitorPortGone(event.bytes);
        return;
    }
    if (!bytes.empty() && listener_)
        listener_->MonitorBytes(bytes);
}

LRESULT CommSerialMonitor::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEventsWaiting) {
        DeliverEvents();
        return 0;
    }
    if (message == WM_TIMER && wParam == kAlarmTimer) {
        KillTimer(window_, kAlarmTimer);
        if (listener_)
            listener_->MonitorAlarm();
        return 0;
    }
    if (message == WM_TIMER && wParam == kResetTimer) {
        KillTimer(window_, kResetTimer);
        EndReset();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void CommSerialMonitor::SetLines(bool dataTerminalReady, bool requestToSend) {
    if (!EscapeCommFunction(port_.Get(), dataTerminalReady ? SETDTR : CLRDTR) ||
        !EscapeCommFunction(port_.Get(), requestToSend ? SETRTS : CLRRTS))
        throw std::runtime_error(SystemMessage(GetLastError()));
}

// Uno/Nano: DTR dropped and raised again; the capacitor turns the edge into a reset. ESP boards,
// wired as their tools expect: RTS holds EN low while DTR keeps GPIO0 high, and both are let go
// together, so the chip boots its program and not the loader.
void CommSerialMonitor::Reset(ResetKind kind) {
    if (!port_)
        throw std::runtime_error("The port is not open.");
    resetting_ = kind;
    SetLines(false, kind == ResetKind::EspNormalBoot);
    SetTimer(window_, kResetTimer, kResetPulseMs, nullptr);
}

void CommSerialMonitor::EndReset() {
    if (!port_)
        return;
    try {
        const bool uno = resetting_ == ResetKind::DtrPulse;
        SetLines(uno, uno);
    } catch (const std::exception&) {
        // A port that lost its lines is gone; the reading thread reports it.
    }
    PurgeComm(port_.Get(), PURGE_RXCLEAR);
}

void CommSerialMonitor::SetAlarm(std::chrono::milliseconds delay) {
    if (window_)
        SetTimer(window_, kAlarmTimer, static_cast<UINT>(delay.count()), nullptr);
}

double CommSerialMonitor::SecondsOpen() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
}

} // namespace trevanic::win32
