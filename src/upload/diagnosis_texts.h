// SPDX-License-Identifier: MIT
#pragma once

#include "upload/diagnosis.h"

#include <cstdint>
#include <string_view>

namespace trevanic {

// The words for a cause found in the tool's output; `line` is the line that named it.
Diagnosis ExplainOutputCause(Cause cause, const DiagnosisContext& context, std::string_view line);

// The words for a run that ended badly without saying why in its output.
Diagnosis ExplainCouldNotStart(std::string_view reason);
Diagnosis ExplainAbnormalEnd(std::string_view reason);
Diagnosis ExplainWindowsErrorStatus(std::int32_t exitStatus);

} // namespace trevanic
