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

// The display names of every plug-and-play device, in WMI's order; throws when WMI cannot be asked.
std::vector<std::wstring> PnpDeviceNames(const std::wstring& wmiNamespace);

} // namespace trevanic::win32
