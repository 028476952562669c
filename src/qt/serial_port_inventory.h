// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"

#include <QString>

namespace trevanic::qt {

// The system's serial ports as Qt lists them, named by the device path the flashing tools take.
class SerialPortInventory : public PortInventory {
public:
    std::vector<SerialPortEntry> ListPorts() override;
};

// A USB adapter names itself in its description; some only give their maker.
SerialPortEntry EntryFor(const QString& systemLocation, const QString& description,
                         const QString& manufacturer);

} // namespace trevanic::qt
