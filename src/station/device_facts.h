// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace trevanic {

// What the tool's output says about the chip it talked to, for a record: the AVR signature
// ("signature 0x1e950f") or the ESP chip and its MAC ("ESP32-D0WD-V3, MAC 24:0a:c4:12:34:56");
// empty when the tool never got that far.
std::string DeviceFactsOf(std::string_view toolOutput);

} // namespace trevanic
