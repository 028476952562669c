// SPDX-License-Identifier: MIT
#pragma once

#include "devices/usb_ids.h"

#include <optional>
#include <string>

namespace trevanic {

// A serial port as the port box lists it, with the description of the device behind it.
struct SerialPortEntry {
    std::string port;
    std::string description;
    std::optional<UsbIds> usb; // only for a USB device that reports its ids

    bool operator==(const SerialPortEntry&) const = default;
};

} // namespace trevanic
