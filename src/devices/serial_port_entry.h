// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic {

// A serial port as the port box lists it, with the description of the device behind it.
struct SerialPortEntry {
    std::string port;
    std::string description;

    bool operator==(const SerialPortEntry&) const = default;
};

} // namespace trevanic
