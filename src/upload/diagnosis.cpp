// SPDX-License-Identifier: MIT
#include "upload/diagnosis.h"

#include "upload/diagnosis_patterns.h"
#include "upload/diagnosis_texts.h"

namespace trevanic {

namespace {

// Long enough for a Python error naming a deep path; a tool's endless line is cut here.
constexpr std::size_t kKeptLineLength = 4096;

} // namespace

Certainty CertaintyOf(Cause cause) {
    switch (cause) {
    case Cause::BoardNotAnswering: // avrdude tries ten times, esptool keeps connecting
    case Cause::EspNoSerialData:
    case Cause::EspWrongBootMode:
        return Certainty::Provisional;
    default:
        return Certainty::Firm;
    }
}

DiagnosisWatcher::DiagnosisWatcher(ToolKind tool, DiagnosisContext context)
    : tool_(tool), context_(std::move(context)), line_(kKeptLineLength) {}

std::optional<Diagnosis> DiagnosisWatcher::Feed(std::string_view chunk) {
    bool changed = false;
    for (const char c : chunk) {
        if (!EndsLine(c))
            line_.Append(c);
        else
            changed = TakeLine() || changed;
    }
    return changed ? found_ : std::nullopt;
}

// True when the line changed the cause.
bool DiagnosisWatcher::TakeLine() {
    const auto cause = CauseOfLine(tool_, line_.Text());
    // A retry warning gives way to any later news: the next attempt, or a firm cause.
    const bool takesOver = cause && (!found_ || CertaintyOf(found_->cause) == Certainty::Provisional);
    bool changed = false;
    if (takesOver) {
        Diagnosis next = ExplainOutputCause(*cause, context_, line_.Text());
        if (found_ && found_->cause == next.cause && next.attempt == 0) {
            next.attempt = found_->attempt; // a line between the attempts does not count them
            next.attempts = found_->attempts;
        }
        changed = found_ != next;
        found_ = std::move(next);
    }
    line_.Clear();
    return changed;
}

std::optional<Diagnosis> DiagnosisWatcher::Finish(const RunResult& ending) {
    if (!line_.IsEmpty())
        TakeLine(); // the last line may come without a line break
    if (ending.ExitedCleanly()) {
        withdrawn_ = found_ && CertaintyOf(found_->cause) == Certainty::Provisional;
        found_.reset();
        return std::nullopt;
    }
    if (found_)
        return found_;
    switch (ending.ending) {
    case RunResult::Ending::CouldNotStart:
        found_ = ExplainCouldNotStart(ending.reason);
        break;
    case RunResult::Ending::Crashed:
        found_ = ExplainCrash(ending.reason);
        break;
    case RunResult::Ending::Cancelled:
        break;
    case RunResult::Ending::Exited:
        break;
    }
    return found_;
}

} // namespace trevanic
