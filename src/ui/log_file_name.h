// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>

namespace trevanic {

// The name "Save log" proposes: the program, the board and the local time of the run, so that
// logs of several attempts sort in the order they were made.
std::string LogFileName(int boardIndex, const std::tm& localTime);

} // namespace trevanic
