// SPDX-License-Identifier: MIT
#pragma once

#include "devices/serial_port_entry.h"

#include <string>

namespace trevanic {

// A port as the command line lists it: the window's entry and what else the system tells of the
// USB device behind it. Empty texts are unknown.
struct PortDetails {
    SerialPortEntry entry;
    std::string serialNumber;
    std::string location; // the USB bus path, such as "1-1.2"
};

} // namespace trevanic
