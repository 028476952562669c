// SPDX-License-Identifier: MIT
#include "qt/serial_port_inventory.h"

#include <QSerialPortInfo>

namespace trevanic::qt {

std::vector<SerialPortEntry> SerialPortInventory::ListPorts() {
    std::vector<SerialPortEntry> entries;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        entries.push_back(EntryFor(port.systemLocation(), port.description(), port.manufacturer()));
    return entries;
}

SerialPortEntry EntryFor(const QString& systemLocation, const QString& description,
                         const QString& manufacturer) {
    const QString& shown = description.isEmpty() ? manufacturer : description;
    return {systemLocation.toStdString(), shown.toStdString(), std::nullopt};
}

} // namespace trevanic::qt
