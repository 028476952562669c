// SPDX-License-Identifier: MIT
#pragma once

#include "upload/firmware_checks.h"

#include <string>

namespace trevanic {

// What the program may ask the system about the user, the serial ports and the firmware file, to
// check the file and explain a failure in words that fit this machine.
class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    // The login name, for the line that adds the user to the serial port group; "" unknown.
    virtual std::string UserName() = 0;
    // The program that holds the port open, such as "screen (process 4242)"; "" when none is
    // found or the system cannot tell.
    virtual std::string PortHolder(const std::string& port) = 0;
    // Whether something other than a folder is at the path: a typed file name is taken only then.
    virtual bool NamesFile(const std::string& path) = 0;
    // The firmware file's bytes, for the checks before a run; files larger than any board's
    // flash need not be read whole.
    virtual FirmwareImage ReadFirmware(const std::string& path) = 0;
};

} // namespace trevanic
