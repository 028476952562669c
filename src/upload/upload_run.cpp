// SPDX-License-Identifier: MIT
#include "upload/upload_run.h"

#include "base/attempt.h"
#include "upload/command_builder.h"
#include "upload/diagnosis_texts.h"
#include "upload/firmware_checks.h"
#include "upload/tool_kind.h"
#include "upload/upload_verdict.h"

#include <exception>
#include <memory>
#include <utility>

namespace trevanic {

namespace {

// UploadVerdict::NoVerdict, and any value outside the switch, map to RunVerdict::NoVerdict.
RunVerdict RunVerdictOf(const RunResult& result) {
    switch (VerdictOf(result)) {
    case UploadVerdict::Ok:
        return RunVerdict::Ok;
    case UploadVerdict::Failed:
        return RunVerdict::Failed;
    case UploadVerdict::NoVerdict:
        break;
    }
    return RunVerdict::NoVerdict;
}

// AddClosingNotes uses these notes after a read-back phase, choosing by exit and cause.
constexpr std::string_view kReadBackMatches = "The flash was read back and matches the file.";
constexpr std::string_view kReadBackDiffers = "The board's flash was read back and differs from the file.";
constexpr std::string_view kReadBackIncomplete =
    "The flash was written, but reading it back did not complete: it was not compared with the file.";
constexpr std::string_view kNeededAttempts =
    "The tool reached the board only after failed attempts; the warning above was withdrawn.";
constexpr std::string_view kHashNotVerified =
    "Warning: the tool ended without saying \"Hash of data verified\": the write may not have been "
    "checked.";

} // namespace

// Prepare runs here, so the command, the command line and the findings are ready before Start and
// the owner can refuse to start.
UploadRun::UploadRun(const RunServices& services, UploadRunObserver& observer, UploadOrder order)
    : runner_(services.runner), system_(services.system), tools_(services.tools),
      portNames_(services.portNames), observer_(observer), order_(std::move(order)) {
    Prepare();
}

void UploadRun::Prepare() {
    const UploadRequest& request = order_.request;
    // Set before the resolve, so the command still gets the tools folder paths when ResolveTools
    // does not return a result.
    toolsUsed_ = ToolsFolderPaths(request.boardIndex, order_.applicationFolder, order_.platform);
    Attempt([&] {
        toolsUsed_ = ResolveTools(request.boardIndex, order_.applicationFolder, order_.platform, tools_);
    });
    // commandLine_ is built once here, and every DiagnosisContext of the run gets a copy.
    command_ = BuildCommand(request, order_.platform, toolsUsed_);
    commandLine_ = command_.CommandLine(order_.platform);

    // What can be told from the file and the tools before the board is touched. The run itself
    // never stops for it (the tool may know better); its owner may refuse to start.
    FirmwareImage image;
    // If the firmware cannot be read, the image stays default-constructed and the checks run on
    // that.
    Attempt([&] { image = system_.ReadFirmware(FirmwarePath(request, order_.platform)); });
    findings_ = CheckFirmware(request.boardIndex, request.startAddress, request.fileName, image);
    facts_ = FactsOf(request.boardIndex, image);
    // Missing-tool findings come after the firmware findings. OutcomeOf later joins their texts
    // into the next step for ToolCouldNotStart.
    Attempt([&] {
        for (auto& finding : MissingToolFindings(request.boardIndex, toolsUsed_, order_.platform, tools_))
            findings_.push_back({FindingKind::ToolMissing, std::move(finding)});
    });
}

void UploadRun::Start() {
    // Cleared so a cancel from an earlier run does not turn this run into Cancelled.
    cancelRequested_ = false;
    StartTool(Phase::Writing, command_);
}

void UploadRun::StartTool(Phase phase, const Command& command) {
    phase_ = phase;
    const ToolKind tool = ToolKindOf(order_.request.boardIndex);
    // Each phase gets a fresh interpreter and diagnosis. Only the read-back passes verifyRun, so
    // avrdude's reading bar shows as Verifying.
    progress_.emplace(tool, phase == Phase::ReadingBack);
    diagnosis_.emplace(tool, ContextForDiagnosis());
    // The read-back announces its own command line and shows Verifying before any output arrives.
    if (phase == Phase::ReadingBack) {
        observer_.RunNote(command.CommandLine(order_.platform));
        observer_.RunProgress({Stage::Verifying});
    }
    // A runner that throws is handled like a run that ended. ToolEnded gets CouldNotStart with the
    // exception's message, or a fixed text for a non-standard exception.
    try {
        runner_.Start(command, *this);
    } catch (const std::exception& error) {
        ToolEnded(RunResult::CouldNotStart(error.what()));
    } catch (...) {
        ToolEnded(RunResult::CouldNotStart("the flashing tool could not be started"));
    }
}

DiagnosisContext UploadRun::ContextForDiagnosis() {
    DiagnosisContext context;
    context.platform = order_.platform;
    context.port = order_.request.port;
    Attempt([&] { context.userName = system_.UserName(); });
    // Captures the port-name function by value. An empty function yields no ports.
    context.existingPorts = [names = portNames_] {
        std::vector<std::string> ports;
        if (names)
            Attempt([&] { ports = names(); });
        return ports;
    };
    // Looked up once a run, however many retry lines ask.
    context.portHolder = [&system = system_, port = order_.request.port,
                          known = std::make_shared<std::optional<std::string>>()] {
        if (!*known) {
            std::string holder;
            Attempt([&] { holder = system.PortHolder(port); });
            *known = holder;
        }
        return **known;
    };
    context.commandLine = commandLine_;
    return context;
}

// Output that arrives while the run is not running is dropped entirely, including from the
// observer.
void UploadRun::ToolOutput(std::string_view chunk) {
    if (!IsRunning())
        return;
    observer_.RunOutput(chunk);
    if (progress_->Feed(chunk))
        observer_.RunProgress(progress_->Current());
    // Each newly found cause replaces the shown one, and the observer hears of it at once.
    if (const auto cause = diagnosis_->Feed(chunk)) {
        shownCause_ = cause;
        observer_.RunCause(cause);
    }
}

void UploadRun::ToolEnded(const RunResult& result) {
    if (!IsRunning())
        return;
    // esptool takes an empty file and exits 0: its word on it outlives the clean exit.
    const auto& said = diagnosis_->Found();
    // Sticky across phases: once esptool reported the empty file, a later clean exit cannot clear
    // it.
    toolSawEmptyFile_ = toolSawEmptyFile_ || (said && said->cause == Cause::EspEmptyFile);
    diagnosis_->Finish(result);
    // Only the writing phase decides the withdrawn-attempts note. The read-back's diagnosis does
    // not overwrite it.
    if (phase_ == Phase::Writing)
        attemptsWithdrawn_ = diagnosis_->Withdrawn();
    // A read-back follows only for board 0 with verify on, no cancel, and a clean write. The shown
    // cause is cleared so the read-back starts without the write's cause.
    const bool readBackNext = phase_ == Phase::Writing && order_.verify && !cancelRequested_ &&
                              result.ExitedCleanly() && order_.request.boardIndex == 0;
    if (readBackNext) {
        if (shownCause_) {
            shownCause_.reset();
            observer_.RunCause(std::nullopt);
        }
        StartTool(Phase::ReadingBack, BuildVerifyCommand(order_.request, order_.platform, toolsUsed_));
        return;
    }
    Finish(result);
}

void UploadRun::Finish(const RunResult& last) {
    // phase_ goes Idle before the notes and the outcome, while the finished phase is passed along
    // explicitly.
    const Phase phase = std::exchange(phase_, Phase::Idle);
    AddClosingNotes(last, phase);
    const RunOutcome outcome = OutcomeOf(last, phase);
    // RunCause is sent only when the final cause differs from the one already shown.
    if (outcome.cause != shownCause_) {
        shownCause_ = outcome.cause;
        observer_.RunCause(outcome.cause);
    }
    observer_.RunFinished(outcome);
}

RunOutcome UploadRun::OutcomeOf(const RunResult& last, Phase phase) {
    RunOutcome outcome;
    outcome.ending = last;
    // A cancelled run that still exited cleanly gets its normal verdict rather than Cancelled.
    if (cancelRequested_ && !last.ExitedCleanly()) {
        outcome.verdict = RunVerdict::Cancelled;
        outcome.caveat = ExplainPartialProgram();
        return outcome;
    }
    outcome.verdict = RunVerdictOf(last);
    outcome.cause = diagnosis_->Found();
    if (phase == Phase::ReadingBack) {
        outcome.readBack = last.ExitedCleanly();
        // Only the tool's own mismatch says the board holds other data; a read-back that could
        // not run says nothing about the board.
        if (!last.ExitedCleanly() && !outcome.cause)
            outcome.cause = ExplainReadBackIncomplete();
    }
    // A tool that could not start because it is missing: how to get it is the next step, before
    // any look into the tools folder.
    if (outcome.cause && outcome.cause->cause == Cause::ToolCouldNotStart) {
        // All ToolMissing texts are joined with single spaces into one next step, in findings
        // order.
        std::string install;
        for (const auto& finding : findings_) {
            if (finding.kind == FindingKind::ToolMissing)
                install += (install.empty() ? "" : " ") + finding.text;
        }
        if (!install.empty())
            outcome.cause->nextStep = install;
    }
    // The bootloader keeps its own area: whatever the tool says, the board does not hold the file.
    if (facts_.beyondApplicationArea) {
        outcome.verdict = RunVerdict::Failed;
        if (!outcome.cause || last.ExitedCleanly())
            outcome.cause = ExplainBeyondApplicationArea(order_.request.fileName);
    }
    // Caveats apply only to Ok runs. An empty file wins over the board 0 note that no read-back
    // was made.
    if (outcome.verdict == RunVerdict::Ok) {
        if (facts_.empty || toolSawEmptyFile_)
            outcome.caveat = ExplainEmptyFile(order_.request.fileName);
        else if (order_.request.boardIndex == 0 && !outcome.readBack)
            outcome.caveat = ExplainNotReadBack();
    }
    return outcome;
}

// The notes follow what ran, not the setting as it stands now.
void UploadRun::AddClosingNotes(const RunResult& last, Phase phase) {
    // A cancelled run that did not exit cleanly gets no closing notes.
    if (cancelRequested_ && !last.ExitedCleanly())
        return;
    if (attemptsWithdrawn_)
        observer_.RunNote(std::string(kNeededAttempts));
    if (phase == Phase::ReadingBack) {
        const auto& cause = diagnosis_->Found();
        if (last.ExitedCleanly())
            observer_.RunNote(std::string(kReadBackMatches));
        else if (cause && cause->cause == Cause::VerifyMismatch)
            observer_.RunNote(std::string(kReadBackDiffers));
        else
            observer_.RunNote(std::string(kReadBackIncomplete));
        return;
    }
    // esptool reaches its end only through "Hash of data verified": it checks every write itself.
    if (last.ExitedCleanly() && order_.request.boardIndex != 0 && progress_->Current().stage != Stage::Done)
        observer_.RunNote(std::string(kHashNotVerified));
}

// A second Cancel, or one while idle, does nothing. The tool's end still arrives through ToolEnded
// and Finish.
void UploadRun::Cancel() {
    if (!IsRunning() || cancelRequested_)
        return;
    cancelRequested_ = true;
    observer_.RunNote("Cancelling: stopping the tool...");
    Attempt([&] { runner_.Cancel(); });
}

// phase_ is set to Idle before waiting, and Finish is not called here, so this path sends no
// RunFinished.
void UploadRun::CancelAndWait() {
    if (!IsRunning())
        return;
    cancelRequested_ = true;
    phase_ = Phase::Idle;
    Attempt([&] { runner_.CancelAndWait(); });
}

} // namespace trevanic
