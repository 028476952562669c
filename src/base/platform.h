// SPDX-License-Identifier: MIT
#pragma once

namespace trevanic {

// The two systems the program runs on differ in paths, port names and how a tool is started.
enum class Platform { Windows, Posix };

} // namespace trevanic
