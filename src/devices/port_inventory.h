// SPDX-License-Identifier: MIT
#pragma once

#include "devices/serial_port_entry.h"

#include <vector>

namespace trevanic {

// The serial ports the system knows now, in the order it reports them.
class PortInventory {
public:
    virtual ~PortInventory() = default;
    virtual std::vector<SerialPortEntry> ListPorts() = 0;
};

} // namespace trevanic
