// SPDX-License-Identifier: MIT
#include "cli/run_report.h"

#include "upload/upload_verdict.h"

namespace trevanic::cli {

namespace {

// The ANSI sequence that erases to the end of the line, so a caption shorter than the one before
// it, written after "\r", leaves no leftover characters.
constexpr std::string_view kClearToLineEnd = "\x1b[K";

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "\"" + std::string(...).
std::string Member(std::string_view name, const std::string& json) {
    // The json argument is appended unescaped, so it must already be JSON text (a quoted string, a
    // number, true, false or null); for example, name "exit_code" with "3" gives "exit_code":3.
    std::string member;
    member.reserve(name.size() + json.size() + 3);
    member += '"';
    member += name;
    member += "\":";
    member += json;
    return member;
}

std::string Text(std::string_view text) {
    return JsonString(text);
}

std::string Number(long long number) {
    return std::to_string(number);
}

std::string NumberOrNull(std::optional<long long> number) {
    return number ? std::to_string(*number) : "null";
}

std::string Boolean(bool value) {
    return value ? "true" : "false";
}

std::string_view VerdictId(RunVerdict verdict) {
    switch (verdict) {
    case RunVerdict::Ok:
        return "ok";
    case RunVerdict::Cancelled:
        return "cancelled";
    case RunVerdict::Failed:
    case RunVerdict::NoVerdict:
        break;
    }
    return "failed";
}

// Failed, NoVerdict and any unnamed value all get the failure words, as in VerdictId.
std::string_view VerdictWords(RunVerdict verdict) {
    switch (verdict) {
    case RunVerdict::Ok:
        return kUploadOkText;
    case RunVerdict::Cancelled:
        return kUploadCancelledText;
    case RunVerdict::Failed:
    case RunVerdict::NoVerdict:
        break;
    }
    return kUploadFailedText;
}

} // namespace

// Ok and Cancelled are settled by the verdict alone. For any other verdict, a diagnosed cause
// decides first, then how the tool ended; a tool that exited normally with no cause gives 1.
int ExitCodeOf(const RunOutcome& outcome) {
    switch (outcome.verdict) {
    case RunVerdict::Ok:
        return kWritten;
    case RunVerdict::Cancelled:
        return kCancelled;
    case RunVerdict::Failed:
    case RunVerdict::NoVerdict:
        break;
    }
    // A failed run diagnosed as PortBusy gives 7, even though the tool itself crashed or exited.
    if (outcome.cause)
        return ExitCodeOf(outcome.cause->cause);
    switch (outcome.ending.ending) {
    case RunResult::Ending::Crashed:
        return kToolCrashed;
    case RunResult::Ending::CouldNotStart:
        return kToolMissing;
    case RunResult::Ending::Cancelled:
        return kCancelled;
    case RunResult::Ending::Exited:
        break;
    }
    return kOtherFailure;
}

RunReport::RunReport(std::ostream& out, std::ostream& err, ReportStyle style, std::ostream* log)
    : out_(out), err_(err), style_(style), log_(log) {}

// Each event is one line and is flushed at once, so a program reading --json output gets the
// events as they happen.
void RunReport::Json(const std::string& members) {
    out_ << "{" << members << "}\n" << std::flush;
}

// Ends a progress line rewritten with "\r", so the next standard-error text starts on a fresh line
// instead of after the caption.
void RunReport::EndProgressLine() {
    if (progressLineOpen_) {
        err_ << "\n";
        progressLineOpen_ = false;
    }
}

// In JSON, blocking is reported as the finding has it, whatever force says; in text, a blocking
// finding is shown as a warning when force is set, since the tool then runs anyway.
void RunReport::Findings(const std::vector<Finding>& findings, bool force) {
    for (const auto& finding : findings) {
        if (log_)
            *log_ << "Check: " << finding.text << "\n";
        if (style_.json) {
            Json(Member("event", Text("finding")) + "," + Member("message", Text(finding.text)) + "," +
                 Member("blocking", Boolean(Blocks(finding))));
            continue;
        }
        const bool stops = Blocks(finding) && !force;
        err_ << (stops ? "Error: " : "Warning: ") << WithInvalidUtf8Escaped(finding.text) << "\n";
    }
    err_ << std::flush;
}

void RunReport::RunNote(const std::string& text) {
    if (log_)
        *log_ << text << "\n" << std::flush;
    if (style_.verbose) {
        EndProgressLine();
        err_ << WithInvalidUtf8Escaped(text) << "\n" << std::flush;
    }
}

// The log gets the tool's raw bytes; the screen gets them through screenOutput_, whose remainder
// RunFinished prints.
void RunReport::RunOutput(std::string_view chunk) {
    if (log_)
        log_->write(chunk.data(), static_cast<std::streamsize>(chunk.size())) << std::flush;
    if (style_.verbose)
        err_ << screenOutput_.Feed(chunk) << std::flush;
}

void RunReport::RunProgress(const Progress& progress) {
    const bool newStage = stage_ != progress.stage;
    // A negative percent is never new. A stage change that comes with 40 percent gives both a
    // stage event and a progress event, and the same stage and percent sent again give nothing.
    const bool newPercent = progress.percent >= 0 && (newStage || progress.percent != percent_);
    stage_ = progress.stage;
    percent_ = progress.percent;
    const std::string stage(StageName(progress.stage));
    if (style_.json) {
        if (newStage)
            Json(Member("event", Text("stage")) + "," + Member("stage", Text(stage)));
        if (newPercent)
            Json(Member("event", Text("progress")) + "," + Member("stage", Text(stage)) + "," +
                 Member("percent", Number(progress.percent)));
        return;
    }
    // A line per stage where nothing can rewrite a line, or where the tool's lines come between.
    if (!style_.terminal || style_.verbose) {
        if (newStage)
            err_ << stage << "\n" << std::flush;
        return;
    }
    // On a terminal the caption is rewritten in place after "\r"; progressLineOpen_ records that
    // the cursor still sits on that line.
    if (newStage || newPercent) {
        err_ << "\r" << ProgressCaption(progress) << kClearToLineEnd << std::flush;
        progressLineOpen_ = true;
    }
}

// In JSON an absent cause is still sent, as a null cause event, while text mode prints nothing for
// it. The JSON branch returns before the log is written, so with --json the log gets no cause
// lines.
void RunReport::RunCause(const std::optional<Diagnosis>& cause) {
    if (style_.json) {
        if (!cause) {
            Json(Member("event", Text("cause")) + "," + Member("cause", "null"));
            return;
        }
        Json(Member("event", Text("cause")) + "," + Member("cause", Text(CauseId(cause->cause))) + "," +
             Member("message", Text(cause->what)) + "," + Member("next_step", Text(cause->nextStep)) + "," +
             Member("provisional", Boolean(CertaintyOf(cause->cause) == Certainty::Provisional)));
        return;
    }
    if (log_ && cause)
        *log_ << ">> " << cause->what << "\n>> " << cause->nextStep << "\n" << std::flush;
    if (!cause)
        return;
    EndProgressLine();
    err_ << ">> " << WithInvalidUtf8Escaped(cause->what) << "\n>> " << WithInvalidUtf8Escaped(cause->nextStep)
         << "\n"
         << std::flush;
}

// Only stores the outcome; the verdict itself is printed by Verdict.
void RunReport::RunFinished(const RunOutcome& outcome) {
    if (style_.verbose)
        err_ << screenOutput_.Finish();
    outcome_ = outcome;
}

int RunReport::Verdict(const RunOutcome& outcome) {
    const int code = ExitCodeOf(outcome);
    const std::string_view words = VerdictWords(outcome.verdict);
    if (log_)
        *log_ << words << "\n" << std::flush;
    if (style_.json) {
        const RunResult& ending = outcome.ending;
        const auto status = ending.Status();
        // Cause, message and next_step come from the diagnosis only for a code other than 0 or 130
        // with a known cause; otherwise cause and next_step are null and message is the verdict
        // words.
        const bool failed = code != kWritten && code != kCancelled;
        Json(Member("event", Text("verdict")) + "," + Member("verdict", Text(VerdictId(outcome.verdict))) +
             "," + Member("cause", failed && outcome.cause ? Text(CauseId(outcome.cause->cause)) : "null") +
             "," +
             Member("message", Text(failed && outcome.cause ? outcome.cause->what : std::string(words))) +
             "," + Member("next_step", failed && outcome.cause ? Text(outcome.cause->nextStep) : "null") +
             "," + Member("exit_code", Number(code)) + "," +
             Member("tool_exit", NumberOrNull(status ? std::optional<long long>(*status) : std::nullopt)) +
             "," +
             Member("tool_signal",
                    NumberOrNull(ending.signal ? std::optional<long long>(ending.signal) : std::nullopt)));
        return code;
    }
    EndProgressLine();
    out_ << words << "\n";
    // After a diagnosed failure the cause's text follows the verdict; otherwise a caveat is
    // printed unless it is NotReadBack.
    if (code != kWritten && code != kCancelled && outcome.cause)
        out_ << WithInvalidUtf8Escaped(outcome.cause->what) << "\n"
             << WithInvalidUtf8Escaped(outcome.cause->nextStep) << "\n";
    // What the verdict must still say: an empty file, a cancel that may have left part of a
    // program. A write not read back is --verify's business, which the user chose.
    else if (outcome.caveat && outcome.caveat->cause != Cause::NotReadBack)
        out_ << WithInvalidUtf8Escaped(outcome.caveat->what) << "\n"
             << WithInvalidUtf8Escaped(outcome.caveat->nextStep) << "\n";
    out_ << std::flush;
    return code;
}

// Reports a run stopped by a blocking finding before the tool started; the code comes from the
// finding's kind, so for example PortMissing gives 5.
int RunReport::Stopped(const Finding& blocking) {
    const ExitCode code = ExitCodeOf(blocking.kind);
    constexpr std::string_view kNotStarted =
        "Nothing was written: the board was not touched. --force runs the tool anyway.";
    if (log_)
        *log_ << kUploadFailedText << "\n" << std::flush;
    if (style_.json) {
        Json(Member("event", Text("verdict")) + "," + Member("verdict", Text("failed")) + "," +
             Member("cause", Text(CauseId(blocking.kind))) + "," + Member("message", Text(blocking.text)) +
             "," + Member("next_step", Text(kNotStarted)) + "," + Member("exit_code", Number(code)) + "," +
             Member("tool_exit", "null") + "," + Member("tool_signal", "null"));
        return code;
    }
    out_ << kUploadFailedText << "\n"
         << WithInvalidUtf8Escaped(blocking.text) << "\n"
         << kNotStarted << "\n"
         << std::flush;
    return code;
}

// A cancel before the tool started always gives 130, with no cause and no tool status.
int RunReport::CancelledBeforeStart() {
    if (style_.json) {
        Json(Member("event", Text("verdict")) + "," + Member("verdict", Text("cancelled")) + "," +
             Member("cause", "null") + "," + Member("message", Text(kUploadCancelledText)) + "," +
             Member("next_step", "null") + "," + Member("exit_code", Number(kCancelled)) + "," +
             Member("tool_exit", "null") + "," + Member("tool_signal", "null"));
        return kCancelled;
    }
    out_ << kUploadCancelledText << "\n" << std::flush;
    return kCancelled;
}

// The check command's verdict: 0 when nothing blocks, otherwise the blocking kind's code;
// next_step is always null, because the finding's own text is the message.
int RunReport::ChecksDone(const std::optional<Finding>& blocking) {
    const int code = blocking ? ExitCodeOf(blocking->kind) : kWritten;
    constexpr std::string_view kPassed = "The checks found nothing that stops an upload.";
    constexpr std::string_view kFailed = "The checks found what stops an upload.";
    if (style_.json) {
        Json(Member("event", Text("verdict")) + "," + Member("verdict", Text(blocking ? "failed" : "ok")) +
             "," + Member("cause", blocking ? Text(CauseId(blocking->kind)) : "null") + "," +
             Member("message", Text(blocking ? blocking->text : std::string(kPassed))) + "," +
             Member("next_step", "null") + "," + Member("exit_code", Number(code)) + "," +
             Member("tool_exit", "null") + "," + Member("tool_signal", "null"));
        return code;
    }
    out_ << (blocking ? kFailed : kPassed) << "\n" << std::flush;
    return code;
}

} // namespace trevanic::cli
