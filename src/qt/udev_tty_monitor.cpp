// SPDX-License-Identifier: MIT
#include "qt/udev_tty_monitor.h"

#include <libudev.h>
#include <unistd.h>

namespace trevanic::qt {

namespace {

// Where the udev daemon listens; without it no announcement ever arrives.
constexpr const char* kUdevControl = "/run/udev/control";

} // namespace

// Returns nothing when the udev control socket is absent, since a netlink monitor would then open
// and never receive anything. Otherwise it builds a context and a monitor filtered to the "tty"
// subsystem with receiving enabled; if any of those steps fails, both are released and nothing is
// returned.
std::unique_ptr<UdevTtyMonitor> UdevTtyMonitor::Open() {
    if (access(kUdevControl, F_OK) != 0)
        return nullptr;
    udev* context = udev_new();
    if (!context)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevTtyMonitor>(new UdevTtyMonitor(context, monitor));
}

// Releases the monitor before the context it was made from, the reverse of the order Open creates
// them.
UdevTtyMonitor::~UdevTtyMonitor() {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

int UdevTtyMonitor::Descriptor() const {
    return udev_monitor_get_fd(monitor_);
}

// Drains the queue so the descriptor stops reading as ready. Each device is released at once
// because only whether one arrived matters; the loop ends when the receive gives no device.
bool UdevTtyMonitor::TakeAnnouncements() {
    bool any = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        any = true;
    }
    return any;
}

} // namespace trevanic::qt
