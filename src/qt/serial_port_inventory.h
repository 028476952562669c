// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace trevanic::qt {

// The system's serial ports as Qt lists them, named by their full device path; the window shows
// the short name.
class SerialPortInventory : public PortInventory {
public:
    std::vector<SerialPortEntry> ListPorts() override;
};

// A USB adapter names itself in its description; some only give their maker.
SerialPortEntry EntryFor(const QString& systemLocation, const QString& description,
                         const QString& manufacturer, std::optional<UsbIds> usb = std::nullopt);

// A device is known by the pair only: a lone vendor id names no board.
std::optional<UsbIds> UsbIdsFrom(std::optional<quint16> vendor, std::optional<quint16> product);

} // namespace trevanic::qt
