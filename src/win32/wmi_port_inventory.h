// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"

#include <string>
#include <vector>

namespace trevanic::win32 {

// The serial ports of this machine: every plug-and-play device whose WMI Win32_PnPEntity name
// describes a COM port, then the ports of the serial-port map that WMI does not know (virtual
// ports), with an empty description. A query that fails leaves only the second kind.
class WmiPortInventory : public PortInventory {
public:
    explicit WmiPortInventory(std::wstring wmiNamespace = L"ROOT\\CIMV2");

    std::vector<SerialPortEntry> ListPorts() override;

private:
    std::wstring namespace_;
};

// A plug-and-play device as WMI's Win32_PnPEntity names it.
struct PnpDevice {
    std::wstring name;     // "USB-SERIAL CH340 (COM3)"
    std::wstring deviceId; // "USB\VID_1A86&PID_7523\5&1A2B3C4D&0&2"
};

// Every plug-and-play device with a name, in WMI's order; throws when WMI cannot be asked.
std::vector<PnpDevice> PnpDevices(const std::wstring& wmiNamespace);

// The devices that are COM ports, in the same order, with the USB ids their device ids carry.
std::vector<SerialPortEntry> SerialPortsAmong(const std::vector<PnpDevice>& devices);

} // namespace trevanic::win32
