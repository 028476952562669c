// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace trevanic::win32 {

// The port names the serial drivers published under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in the
// registry's order. This map also holds ports that have no plug-and-play entry (virtual ports).
std::vector<std::string> SerialCommPorts();

} // namespace trevanic::win32
