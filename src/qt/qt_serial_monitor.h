// SPDX-License-Identifier: MIT
#pragma once

#include "monitor/serial_monitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace trevanic::qt {

// The board's port through Qt's serial port module: bytes arrive by the event loop as the port
// has them, a port that fails or disappears is closed and reported once.
class QtSerialMonitor : public QObject, public SerialMonitor {
public:
    QtSerialMonitor();

    void Open(const std::string& port, int rate, SerialMonitorListener& listener) override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    void Reset(ResetKind kind) override;
    void SetAlarm(std::chrono::milliseconds delay) override;
    double SecondsOpen() const override;

private:
    void DeliverWaitingBytes();
    void PortFailed(QSerialPort::SerialPortError error);
    void SetLines(bool dataTerminalReady, bool requestToSend);
    void EndReset();

    QSerialPort port_;
    QTimer alarm_;
    QTimer resetPulse_;
    ResetKind resetting_ = ResetKind::DtrPulse;
    QElapsedTimer sinceOpen_;
    SerialMonitorListener* listener_ = nullptr;
};

} // namespace trevanic::qt
