// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_details.h"
#include "devices/port_inventory.h"

#include <functional>
#include <string>
#include <vector>

namespace trevanic::posix {

// The serial ports as sysfs tells them, without udev or Qt: every tty under class/tty that has a
// device behind it, a USB adapter's ids, product, maker, serial number and bus path from the USB
// device above it. A built-in 8250 UART is listed only when a port answers at its address, as
// the window's list does; `uartPresent` asks that of a device path.
class SysfsPortInventory : public PortInventory {
public:
    explicit SysfsPortInventory(std::string sysRoot = "/sys", std::string devRoot = "/dev",
                                std::function<bool(const std::string&)> uartPresent = UartPresent);

    std::vector<SerialPortEntry> ListPorts() override;
    std::vector<PortDetails> ListPortDetails();

    static bool UartPresent(const std::string& devicePath);

private:
    std::string sysRoot_;
    std::string devRoot_;
    std::function<bool(const std::string&)> uartPresent_;
};

} // namespace trevanic::posix
