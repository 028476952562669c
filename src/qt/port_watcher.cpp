// SPDX-License-Identifier: MIT
#include "qt/port_watcher.h"

#include "qt/udev_tty_monitor.h"

#include <QSerialPortInfo>
#include <QSocketNotifier>

namespace trevanic::qt {

namespace {

using namespace std::chrono_literals;

// Each udev announcement restarts the settle timer: two announcements 5 ms apart give one Changed,
// 200 ms after the second.
constexpr auto kSettleTime = 200ms;
constexpr auto kPollInterval = 1s;

} // namespace

PortWatcher::PortWatcher(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleTime);
    connect(&settle_, &QTimer::timeout, this, &PortWatcher::Changed);
    connect(&poll_, &QTimer::timeout, this, &PortWatcher::Poll);
}

PortWatcher::~PortWatcher() = default;

void PortWatcher::Start() {
    // Polling is the fallback whenever udev cannot be opened.
    if (!StartUdev())
        StartPolling(SystemPortNames, kPollInterval);
}

bool PortWatcher::StartUdev() {
    udev_ = UdevTtyMonitor::Open();
    if (!udev_)
        return false;
    // The notifier fires when the udev socket has data; as a child of the watcher, it is deleted
    // with it.
    udevNotifier_ = new QSocketNotifier(udev_->Descriptor(), QSocketNotifier::Read, this);
    connect(udevNotifier_, &QSocketNotifier::activated, this, &PortWatcher::TakeUdevAnnouncements);
    means_ = Means::Udev;
    return true;
}

void PortWatcher::TakeUdevAnnouncements() {
    // Only announcements that TakeAnnouncements reports start the timer.
    if (udev_->TakeAnnouncements())
        settle_.start();
}

void PortWatcher::StartPolling(PortNames names, std::chrono::milliseconds interval) {
    names_ = std::move(names);
    // The names at start are the baseline, so the first tick reports nothing unless the ports
    // changed.
    lastNames_ = names_();
    poll_.start(interval);
    means_ = Means::Polling;
}

void PortWatcher::Poll() {
    QStringList names = names_();
    // The lists are compared whole; SystemPortNames sorts them, so order alone never counts as a
    // change.
    if (names == lastNames_)
        return;
    lastNames_ = std::move(names);
    emit Changed();
}

QStringList SystemPortNames() {
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.systemLocation();
    names.sort(); // the system's order may vary between two reads of the same ports
    return names;
}

} // namespace trevanic::qt
