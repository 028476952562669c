// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic::win32 {

// The system's own text for a Win32 error code, in UTF-8.
std::string SystemMessage(unsigned long errorCode);

} // namespace trevanic::win32
