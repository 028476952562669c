// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace trevanic {

// Windows ends a crashed program with an error status (0xC0000000 and above), which reaches us as
// a negative 32-bit exit status.
bool IsWindowsErrorStatus(std::int32_t exitStatus);

// "0xC0000005 (access violation)"; the hex number alone when the status has no usual name.
std::string WindowsStatusText(std::int32_t exitStatus);

} // namespace trevanic
