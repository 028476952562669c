// SPDX-License-Identifier: MIT
#pragma once

#include "upload/diagnosis.h"

#include <string_view>

namespace trevanic {

// The words for a cause found in the tool's output; `line` is the line that named it.
Diagnosis ExplainOutputCause(Cause cause, const DiagnosisContext& context, std::string_view line);

// The words for a run that ended badly without saying why in its output.
Diagnosis ExplainCouldNotStart(std::string_view reason);
// `what` as the runner names it: "signal 11 (Segmentation fault)", "status 0xC0000005 (access
// violation)".
Diagnosis ExplainCrash(std::string_view what);

// The words for what the program itself finds around a run.
Diagnosis ExplainReadBackIncomplete();
Diagnosis ExplainUnknownBoard(std::string_view typed);
Diagnosis ExplainBeyondApplicationArea(std::string_view fileName);
Diagnosis ExplainNotReadBack();
Diagnosis ExplainEmptyFile(std::string_view fileName);
Diagnosis ExplainPartialProgram();

// A retry warning while the tool still retries: short enough for the status label ("No reply
// (3/10)"), and whole for its tooltip ("Connecting: the board does not answer (attempt 3 of 10)").
std::string RetryCaption(const Diagnosis& diagnosis);
std::string RetrySentence(const Diagnosis& diagnosis);

} // namespace trevanic
