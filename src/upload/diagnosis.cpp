// SPDX-License-Identifier: MIT
#include "upload/diagnosis.h"

#include "upload/diagnosis_patterns.h"
#include "upload/diagnosis_texts.h"
#include "upload/windows_status.h"

namespace trevanic {

namespace {

// Long enough for a Python error naming a deep path; a tool's endless line is cut here.
constexpr std::size_t kKeptLineLength = 4096;

} // namespace

DiagnosisWatcher::DiagnosisWatcher(ToolKind tool, DiagnosisContext context)
    : tool_(tool), context_(std::move(context)), line_(kKeptLineLength) {}

std::optional<Diagnosis> DiagnosisWatcher::Feed(std::string_view chunk) {
    if (found_)
        return std::nullopt;
    for (const char c : chunk) {
        if (!EndsLine(c)) {
            line_.Append(c);
        } else if (TakeLine()) {
            return found_;
        }
    }
    return std::nullopt;
}

bool DiagnosisWatcher::TakeLine() {
    const auto cause = CauseOfLine(tool_, line_.Text());
    if (cause)
        found_ = ExplainOutputCause(*cause, context_, line_.Text());
    line_.Clear();
    return cause.has_value();
}

std::optional<Diagnosis> DiagnosisWatcher::Finish(const RunResult& ending) {
    if (!found_ && !line_.IsEmpty())
        TakeLine(); // the last line may come without a line break
    if (ending.ending == RunResult::Ending::Exited && ending.exitStatus == 0)
        return std::nullopt;
    if (found_)
        return found_;
    switch (ending.ending) {
    case RunResult::Ending::CouldNotStart:
        found_ = ExplainCouldNotStart(ending.reason);
        break;
    case RunResult::Ending::EndedAbnormally:
        found_ = ExplainAbnormalEnd(ending.reason);
        break;
    case RunResult::Ending::Exited:
        if (IsWindowsErrorStatus(ending.exitStatus))
            found_ = ExplainWindowsErrorStatus(ending.exitStatus);
        break;
    }
    return found_;
}

} // namespace trevanic
