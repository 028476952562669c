// SPDX-License-Identifier: MIT
#pragma once

#include "devices/serial_port_entry.h"

#include <optional>
#include <string_view>

namespace trevanic {

// Reads a plug-and-play display name such as "USB-SERIAL CH340 (COM3)" (UTF-8) as a serial port.
// Names that do not describe a COM port give nothing.
std::optional<SerialPortEntry> ParseDeviceName(std::string_view name);

} // namespace trevanic
