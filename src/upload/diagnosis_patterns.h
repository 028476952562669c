// SPDX-License-Identifier: MIT
#pragma once

#include "upload/diagnosis.h"

#include <optional>
#include <string_view>

namespace trevanic {

// The cause that one complete output line of `tool` names, if it names one.
std::optional<Cause> CauseOfLine(ToolKind tool, std::string_view line);

} // namespace trevanic
