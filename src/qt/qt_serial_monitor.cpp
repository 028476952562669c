// SPDX-License-Identifier: MIT
#include "qt/qt_serial_monitor.h"

#include <stdexcept>

namespace trevanic::qt {

namespace {

// Long enough for the Uno's reset capacitor and the ESP's EN line, as the boards' own tools hold it.
constexpr int kResetPulseMs = 100;

PortProblem ProblemOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return PortProblem::Missing;
    case QSerialPort::PermissionError: // also a port another program holds
        return PortProblem::PermissionDenied;
    default:
        return PortProblem::Other;
    }
}

} // namespace

QtSerialMonitor::QtSerialMonitor() {
    alarm_.setSingleShot(true);
    resetPulse_.setSingleShot(true);
    resetPulse_.setInterval(kResetPulseMs);
    connect(&port_, &QSerialPort::readyRead, this, [this] { DeliverWaitingBytes(); });
    connect(&port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { PortFailed(error); });
    connect(&alarm_, &QTimer::timeout, this, [this] {
        if (listener_)
            listener_->MonitorAlarm();
    });
    connect(&resetPulse_, &QTimer::timeout, this, [this] { EndReset(); });
}

void QtSerialMonitor::Open(const std::string& port, int rate, SerialMonitorListener& listener) {
    Close();
    port_.setPortName(QString::fromStdString(port)); // a full device path is taken as it is
    port_.setBaudRate(rate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite))
        throw PortOpenError(ProblemOf(port_.error()), port_.errorString().toStdString());
    // What the bootloader answered the tool is not the board's output.
    port_.clear(QSerialPort::Input);
    sinceOpen_.start();
    listener_ = &listener;
}

void QtSerialMonitor::Close() {
    listener_ = nullptr;
    alarm_.stop();
    resetPulse_.stop();
    if (port_.isOpen())
        port_.close();
}

void QtSerialMonitor::DeliverWaitingBytes() {
    const QByteArray bytes = port_.readAll();
    if (listener_ && !bytes.isEmpty())
        listener_->MonitorBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Only a port that is gone ends the monitor: an unplugged adapter or a hung-up line reads as a
// resource error or, when the read finds the end of the line, as a read error. A control line the
// port lacks (a pseudo-terminal has none) is no reason to stop showing the output.
void QtSerialMonitor::PortFailed(QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::DeviceNotFoundError)
        return;
    SerialMonitorListener* listener = listener_;
    const std::string reason = port_.errorString().toStdString();
    Close();
    if (listener)
        listener->MonitorPortGone(reason);
}

void QtSerialMonitor::SetLines(bool dataTerminalReady, bool requestToSend) {
    port_.setDataTerminalReady(dataTerminalReady);
    port_.setRequestToSend(requestToSend);
}

// Uno/Nano: DTR dropped and raised again; the capacitor turns the edge into a reset. ESP boards,
// wired as their tools expect: RTS holds EN low while DTR keeps GPIO0 high, and both are let go
// together, so the chip boots its program and not the loader.
void QtSerialMonitor::Reset(ResetKind kind) {
    if (!port_.isOpen())
        throw std::runtime_error("The port is not open.");
    DeliverWaitingBytes();
    resetting_ = kind;
    SetLines(false, kind == ResetKind::EspNormalBoot);
    resetPulse_.start();
}

// The Uno's lines go back to how the port was opened; an ESP's are let go together, so that GPIO0
// is high while EN rises.
void QtSerialMonitor::EndReset() {
    const bool uno = resetting_ == ResetKind::DtrPulse;
    SetLines(uno, uno);
    // Bytes still queued from before the reset were shown; the rest are from the old run's last
    // moment, cut off. The tools do the same after their reset.
    DeliverWaitingBytes();
    port_.clear(QSerialPort::Input);
}

void QtSerialMonitor::SetAlarm(std::chrono::milliseconds delay) {
    alarm_.start(static_cast<int>(delay.count()));
}

double QtSerialMonitor::SecondsOpen() const {
    return sinceOpen_.isValid() ? static_cast<double>(sinceOpen_.nsecsElapsed()) / 1e9 : 0.0;
}

} // namespace trevanic::qt
