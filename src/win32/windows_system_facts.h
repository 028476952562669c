// SPDX-License-Identifier: MIT
#pragma once

#include "upload/system_facts.h"

namespace trevanic::win32 {

// The user and the firmware files as Windows tells them. Windows does not say which program
// holds a COM port, so the explanation of a busy port names none.
class WindowsSystemFacts : public SystemFacts {
public:
    std::string UserName() override;
    std::string PortHolder(const std::string& port) override;
    bool NamesFile(const std::string& path) override;
    FirmwareImage ReadFirmware(const std::string& path) override;
};

} // namespace trevanic::win32
