// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace trevanic {

// Every caption the status label can show, each at its widest (100 %, the tenth of ten attempts),
// for the programs' tests that it fits the label whole at every scale.
std::vector<std::string> WidestStatusCaptions();

} // namespace trevanic
