// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

struct udev;
struct udev_monitor;

namespace trevanic::qt {

// The system's announcements of serial devices (subsystem "tty") coming and going, through udev.
class UdevTtyMonitor {
public:
    // Nothing when udev does not run here (a container without /run/udev) or refuses the monitor:
    // a monitor then would open fine and stay silent forever.
    static std::unique_ptr<UdevTtyMonitor> Open();
    ~UdevTtyMonitor();
    UdevTtyMonitor(const UdevTtyMonitor&) = delete;
    UdevTtyMonitor& operator=(const UdevTtyMonitor&) = delete;

    // Readable when an announcement waits.
    int Descriptor() const;
    // Reads every waiting announcement; true when there was one.
    bool TakeAnnouncements();

private:
    UdevTtyMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}

    udev* context_;
    udev_monitor* monitor_;
};

} // namespace trevanic::qt
