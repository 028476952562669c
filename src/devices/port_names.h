// SPDX-License-Identifier: MIT
#pragma once

#include "base/platform.h"
#include "devices/serial_port_entry.h"

#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// Linux lists a port by its short name so that it fits the port box: "/dev/ttyUSB0" -> "ttyUSB0".
// Any other text, and every Windows name, stays as it is.
std::string ShortPortName(std::string_view devicePath, Platform platform);

// The device the command gets for the port box text: on Linux a text without '/' names a device
// in /dev, a typed full path is used as it is and an empty text stays empty; Windows names are
// used as they are ("COM3").
std::string PortDevicePath(std::string_view portText, Platform platform);

// For Linux, where index 0 is chosen at start: USB serial adapters (ttyUSB*, ttyACM* and any port
// with USB ids) before the built-in UARTs, each group in natural name order (ttyS2 before ttyS10);
// ports that compare equal keep their order.
void OrderPortsLikelyBoardFirst(std::vector<SerialPortEntry>& ports);

} // namespace trevanic
