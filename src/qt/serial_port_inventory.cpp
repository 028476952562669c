// SPDX-License-Identifier: MIT
#include "qt/serial_port_inventory.h"

#include <QSerialPortInfo>

namespace trevanic::qt {

namespace {

// An id is passed on only when Qt says the port has one, so a reported id of 0 is not taken for a
// missing one.
std::optional<UsbIds> UsbIdsOf(const QSerialPortInfo& port) {
    return UsbIdsFrom(port.hasVendorIdentifier() ? std::optional(port.vendorIdentifier()) : std::nullopt,
                      port.hasProductIdentifier() ? std::optional(port.productIdentifier()) : std::nullopt);
}

} // namespace

// One entry per port Qt reports, in Qt's order, each named by its system location.
std::vector<SerialPortEntry> SerialPortInventory::ListPorts() {
    std::vector<SerialPortEntry> entries;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        entries.push_back(
            EntryFor(port.systemLocation(), port.description(), port.manufacturer(), UsbIdsOf(port)));
    return entries;
}

SerialPortEntry EntryFor(const QString& systemLocation, const QString& description,
                         const QString& manufacturer, std::optional<UsbIds> usb) {
    // An empty description falls back to the manufacturer; when both are empty the shown text is
    // empty too.
    const QString& shown = description.isEmpty() ? manufacturer : description;
    return {systemLocation.toStdString(), shown.toStdString(), usb};
}

// Either id missing gives no ids at all: vendor 1 with no product gives nullopt.
std::optional<UsbIds> UsbIdsFrom(std::optional<quint16> vendor, std::optional<quint16> product) {
    if (!vendor || !product)
        return std::nullopt;
    return UsbIds{*vendor, *product};
}

} // namespace trevanic::qt
