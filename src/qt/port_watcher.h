// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace trevanic::qt {

class UdevTtyMonitor;

// Tells when the system's serial ports change, so the port list follows plugging and unplugging.
// It says nothing until started; tests emit Changed themselves.
class PortWatcher : public QObject {
    Q_OBJECT

public:
    using PortNames = std::function<QStringList()>;
    enum class Means { None, Udev, Polling };

    explicit PortWatcher(QObject* parent = nullptr);
    ~PortWatcher() override;

    // Listens to udev where it runs, else compares the system's port names every second.
    void Start();
    // Compares what names() gives at every tick; for systems without udev.
    void StartPolling(PortNames names, std::chrono::milliseconds interval);
    Means Watching() const { return means_; }

signals:
    void Changed();

private:
    bool StartUdev();
    void TakeUdevAnnouncements();
    void Poll();

    Means means_ = Means::None;
    std::unique_ptr<UdevTtyMonitor> udev_;
    QSocketNotifier* udevNotifier_ = nullptr;
    // One plug brings several announcements (the USB device, then its tty) within a few
    // milliseconds: the port list is read once they are over.
    QTimer settle_;
    QTimer poll_;
    PortNames names_;
    QStringList lastNames_;
};

// The names of the serial ports the system knows now.
QStringList SystemPortNames();

} // namespace trevanic::qt
