// SPDX-License-Identifier: MIT
#pragma once

#include "upload/system_facts.h"

namespace trevanic::posix {

// The user, the serial ports' holders and the firmware files, as Linux tells them.
class LinuxSystemFacts : public SystemFacts {
public:
    std::string UserName() override;
    // Looks through /proc for a process with the device open; only the user's own processes can
    // be seen there, which are the ones the user can close. This program and what it started are
    // not counted, nor the process at the far end of a pseudo-terminal.
    std::string PortHolder(const std::string& port) override;
    bool NamesFile(const std::string& path) override;
    FirmwareImage ReadFirmware(const std::string& path) override;
};

} // namespace trevanic::posix
