// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic::win32 {

// The folder of the running program, without a trailing backslash, in UTF-8.
std::string ApplicationFolder();

} // namespace trevanic::win32
