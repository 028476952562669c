// SPDX-License-Identifier: MIT
#pragma once

#include "ui/application_facts.h"

#include <string>

namespace trevanic {

// "Trevanic 1.0.1": the caption of both windows.
std::string WindowCaption(const ApplicationFacts& facts);

// The About label, its lines broken by CR LF.
std::string AboutText(const ApplicationFacts& facts);

} // namespace trevanic
