// SPDX-License-Identifier: MIT
#include "posix/termios_serial_monitor.h"

#include "posix/custom_rate.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace trevanic::posix {

namespace {

// Long enough for the Uno's reset capacitor and the ESP's EN line, as the boards' own tools hold it.
constexpr std::chrono::milliseconds kResetPulse(100);

struct RateConstant {
    int rate;
    speed_t constant;
};

constexpr std::array kRateConstants{
    RateConstant{1200, B1200},       RateConstant{2400, B2400},       RateConstant{4800, B4800},
    RateConstant{9600, B9600},       RateConstant{19200, B19200},     RateConstant{38400, B38400},
    RateConstant{57600, B57600},     RateConstant{115200, B115200},   RateConstant{230400, B230400},
    RateConstant{460800, B460800},   RateConstant{500000, B500000},   RateConstant{921600, B921600},
    RateConstant{1000000, B1000000}, RateConstant{2000000, B2000000},
};

PortProblem ProblemOf(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return PortProblem::Missing;
    case EACCES:
    case EPERM:
        return PortProblem::PermissionDenied;
    case EBUSY:
        return PortProblem::Busy;
    default:
        return PortProblem::Other;
    }
}

[[noreturn]] void ThrowOpenError(int error) {
    throw PortOpenError(ProblemOf(error), std::strerror(error));
}

} // namespace

void TermiosSerialMonitor::Open(const std::string& port, int rate, SerialMonitorListener& listener) {
    Close();
    descriptor_ = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0)
        ThrowOpenError(errno);
    try {
        if (::ioctl(descriptor_, TIOCEXCL) != 0)
            ThrowOpenError(errno);
        Configure(rate);
    } catch (...) {
        ::close(descriptor_);
        descriptor_ = -1;
        throw;
    }
    // What the bootloader answered the tool is not the board's output.
    ::tcflush(descriptor_, TCIFLUSH);
    opened_ = PollLoop::Clock::now();
    listener_ = &listener;
    watch_ = loop_.Watch(descriptor_, [this] { Readable(); });
}

void TermiosSerialMonitor::Configure(int rate) {
    termios settings{};
    if (::tcgetattr(descriptor_, &settings) != 0)
        ThrowOpenError(errno);
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    const auto known = std::find_if(kRateConstants.begin(), kRateConstants.end(),
                                    [&](const RateConstant& constant) { return constant.rate == rate; });
    if (known != kRateConstants.end())
        ::cfsetspeed(&settings, known->constant);
    if (::tcsetattr(descriptor_, TCSANOW, &settings) != 0)
        ThrowOpenError(errno);
    if (known == kRateConstants.end() && !SetCustomRate(descriptor_, rate))
        throw PortOpenError(PortProblem::Other, "the port does not take " + std::to_string(rate) + " baud");
}

void TermiosSerialMonitor::Close() {
    listener_ = nullptr;
    for (int* timer : {&alarm_, &resetPulse_}) {
        if (*timer)
            loop_.CancelTimer(*timer);
        *timer = 0;
    }
    if (watch_)
        loop_.Unwatch(watch_);
    watch_ = 0;
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

// Everything waiting is read at once; an end of file or an I/O error is a port that is gone
// (a USB adapter unplugged, a hung-up line).
void TermiosSerialMonitor::Readable() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
        if (got > 0) {
            if (listener_)
                listener_->MonitorBytes(std::string_view(buffer, static_cast<std::size_t>(got)));
            if (descriptor_ < 0)
                return; // the listener closed the port
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        const std::string reason = got == 0 ? "the line hung up" : std::strerror(errno);
        SerialMonitorListener* listener = listener_;
        Close();
        if (listener)
            listener->MonitorPortGone(reason);
        return;
    }
}

// A port without modem lines (a pseudo-terminal) takes the rest of the reset, the flush.
void TermiosSerialMonitor::SetLines(bool dataTerminalReady, bool requestToSend) {
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    if (::ioctl(descriptor_, dataTerminalReady ? TIOCMBIS : TIOCMBIC, &dtr) == 0 &&
        ::ioctl(descriptor_, requestToSend ? TIOCMBIS : TIOCMBIC, &rts) == 0)
        return;
    if (errno != ENOTTY && errno != EINVAL)
        throw std::runtime_error(std::strerror(errno));
}

// Uno/Nano: DTR dropped and raised again; the capacitor turns the edge into a reset. ESP boards,
// wired as their tools expect: RTS holds EN low while DTR keeps GPIO0 high, and both are let go
// together, so the chip boots its program and not the loader.
void TermiosSerialMonitor::Reset(ResetKind kind) {
    if (descriptor_ < 0)
        throw std::runtime_error("the port is not open");
    resetting_ = kind;
    SetLines(false, kind == ResetKind::EspNormalBoot);
    if (resetPulse_)
        loop_.CancelTimer(resetPulse_);
    resetPulse_ = loop_.After(kResetPulse, [this] {
        resetPulse_ = 0;
        if (descriptor_ < 0)
            return;
        try {
            const bool uno = resetting_ == ResetKind::DtrPulse;
            SetLines(uno, uno); // an ESP's lines are let go together, GPIO0 high as EN rises
        } catch (const std::exception&) {
            // The board stays in reset only on a port that lost its lines; its loss is reported by the read.
        }
        ::tcflush(descriptor_, TCIFLUSH);
    });
}

void TermiosSerialMonitor::SetAlarm(std::chrono::milliseconds delay) {
    if (alarm_)
        loop_.CancelTimer(alarm_);
    alarm_ = loop_.After(delay, [this] {
        alarm_ = 0;
        if (listener_)
            listener_->MonitorAlarm();
    });
}

double TermiosSerialMonitor::SecondsOpen() const {
    return std::chrono::duration<double>(PollLoop::Clock::now() - opened_).count();
}

} // namespace trevanic::posix
