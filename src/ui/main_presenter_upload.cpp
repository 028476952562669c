// SPDX-License-Identifier: MIT
// The upload: the checks before the run, the run and its read-back, what the tool's output says,
// and the verdict.
#include "ui/main_presenter.h"

#include "devices/port_names.h"
#include "files/firmware_file.h"
#include "ui/application_facts.h"
#include "ui/attempt.h"
#include "ui/control_texts.h"
#include "ui/log_file_name.h"
#include "upload/board_table.h"
#include "upload/command_builder.h"
#include "upload/firmware_checks.h"
#include "upload/upload_verdict.h"

#include <ctime>
#include <exception>

namespace trevanic {

namespace {

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (const std::tm* converted = std::localtime(&now))
        local = *converted;
    return local;
}

std::string ConsoleTitle(int boardIndex) {
    const auto board = FindBoard(boardIndex);
    return std::string(board ? board->toolName : "upload") + " - " + std::string(kApplicationFacts.title);
}

} // namespace

UploadRequest MainPresenter::RequestFromWindow() const {
    return {BoardIndex(), PortDevicePath(view_.PortText(), platform_), fileFolder_, fileName_,
            view_.AddressText()};
}

void MainPresenter::Upload() {
    if (IsRunning()) {
        CancelPressed();
        return;
    }
    view_.SetStatusCaption("");
    view_.SetStatusTooltip("");
    view_.RepaintNow();
    if (view_.FileText().empty() || view_.BoardText().empty())
        return;
    view_.SetStatusColour(kDarkGreen);

    TakeTypedFile();
    request_ = RequestFromWindow();
    logged_ = false;
    findings_.clear();
    toolsUsed_ = ResolveTools(request_.boardIndex, applicationFolder_, platform_, tools_);
    const Command command = BuildCommand(request_, platform_, toolsUsed_);
    commandLine_ = command.CommandLine(platform_);
    if (command.IsEmpty()) {
        ShowVerdict(RunResult::CouldNotStart("no flashing command for this board"));
        return;
    }
    cancelRequested_ = false;
    view_.SetControlsEnabled(false);
    view_.SetUploadButtonCaption(std::string(kCancelCaption));
    logged_ = true;
    Attempt([&] {
        console_.Begin(ConsoleTitle(request_.boardIndex), LogFileName(request_.boardIndex, LocalTimeNow()));
        console_.SetRunning(true);
        console_.AppendNote(commandLine_);
    });
    CheckBeforeRun();
    StartRun(RunPhase::Writing, command);
}

// What can be told from the file and the request before the board is touched. It informs and
// never stops the run: the tool may know better.
void MainPresenter::CheckBeforeRun() {
    const std::string path = FirmwarePath(request_, platform_);
    FirmwareImage image;
    Attempt([&] { image = system_.ReadFirmware(path); });
    findings_ = CheckFirmware(request_.boardIndex, request_.startAddress, request_.fileName, image);
    Attempt([&] {
        for (auto& finding : MissingToolFindings(request_.boardIndex, toolsUsed_, platform_, tools_))
            findings_.push_back(std::move(finding));
    });
    for (const auto& finding : findings_)
        Attempt([&] { console_.AppendNote("Check: " + finding); });
    view_.SetStatusTooltip(JoinedLines(findings_));
}

void MainPresenter::StartRun(RunPhase phase, const Command& command) {
    phase_ = phase;
    commandLine_ = command.CommandLine(platform_);
    const ToolKind tool = ToolKindOf(request_.boardIndex);
    progress_.emplace(tool, phase == RunPhase::Verifying);
    diagnosis_.emplace(tool, ContextForDiagnosis());
    Attempt([&] {
        if (phase == RunPhase::Verifying)
            console_.AppendNote(commandLine_);
        console_.SetProgress(phase == RunPhase::Verifying ? "Verifying" : "Starting", -1);
    });
    try {
        runner_.Start(command, *this);
    } catch (const std::exception& error) {
        ToolEnded(RunResult::CouldNotStart(error.what()));
    } catch (...) {
        ToolEnded(RunResult::CouldNotStart("the flashing tool could not be started"));
    }
}

void MainPresenter::ToolOutput(std::string_view chunk) {
    if (!IsRunning())
        return;
    Attempt([&] { console_.AppendOutput(chunk); });
    WatchOutput(chunk);
}

DiagnosisContext MainPresenter::ContextForDiagnosis() {
    DiagnosisContext context;
    context.platform = platform_;
    context.port = request_.port;
    Attempt([&] { context.userName = system_.UserName(); });
    context.existingPorts = [this] {
        std::vector<std::string> names;
        for (const auto& entry : ListPorts())
            names.push_back(ShortPortName(entry.port, platform_)); // as the list shows them
        return names;
    };
    context.portHolder = [this, port = request_.port] {
        std::string holder;
        Attempt([&] { holder = system_.PortHolder(port); });
        return holder;
    };
    return context;
}

// The cause and the next step go into the status label's tooltip and into the log, where they
// stay; the caption keeps to the verdict words. What the checks found stays under them.
void MainPresenter::ShowDiagnosis(const Diagnosis& diagnosis) {
    std::vector<std::string> lines{diagnosis.what, diagnosis.nextStep};
    lines.insert(lines.end(), findings_.begin(), findings_.end());
    view_.SetStatusTooltip(JoinedLines(lines));
    Attempt([&] { console_.AppendNote(">> " + diagnosis.what + "\n>> " + diagnosis.nextStep); });
}

void MainPresenter::WatchOutput(std::string_view chunk) {
    if (progress_->Feed(chunk)) {
        const Progress& now = progress_->Current();
        const std::string caption = ProgressCaption(now);
        view_.SetStatusCaption(caption);
        Attempt([&] { console_.SetProgress(caption, now.percent); });
    }
    if (const auto found = diagnosis_->Feed(chunk))
        ShowDiagnosis(*found);
}

void MainPresenter::ToolEnded(const RunResult& result) {
    if (!IsRunning())
        return;
    exitStatus_ =
        result.ending == RunResult::Ending::Exited ? std::optional(result.exitStatus) : std::nullopt;
    const bool verifyNext = phase_ == RunPhase::Writing && verifyAfterWriting_ && !cancelRequested_ &&
                            result.ExitedCleanly() && request_.boardIndex == 0;
    if (verifyNext) {
        StartRun(RunPhase::Verifying, BuildVerifyCommand(request_, platform_, toolsUsed_));
        return;
    }
    FinishUpload(result);
}

void MainPresenter::FinishUpload(const RunResult& last) {
    const RunPhase phase = phase_;
    phase_ = RunPhase::Idle;
    AddClosingNotes(last);
    const bool readBackFailed = phase == RunPhase::Verifying && !last.ExitedCleanly();
    if (readBackFailed && !cancelRequested_)
        Attempt([&] { console_.AppendNote("The board's flash was read back and differs from the file."); });
    if (!cancelRequested_) {
        const std::optional<Diagnosis> shownAlready = diagnosis_ ? diagnosis_->Found() : std::nullopt;
        const std::optional<Diagnosis> cause = diagnosis_ ? diagnosis_->Finish(last) : std::nullopt;
        if (cause && cause != shownAlready && !last.ExitedCleanly())
            ShowDiagnosis(*cause);
    }
    ShowVerdict(last);
    view_.SetControlsEnabled(true);
    view_.SetUploadButtonCaption(std::string(kUploadCaption));
    Attempt([&] { console_.SetRunning(false); });
    view_.BringToFront();
}

void MainPresenter::AddClosingNotes(const RunResult& last) {
    if (!last.ExitedCleanly() || cancelRequested_)
        return;
    if (request_.boardIndex == 0 && !verifyAfterWriting_)
        Attempt([&] {
            console_.AppendNote("The flash was not read back after writing. Turn on \"Verify after "
                                "writing\" to check it.");
        });
    // esptool reaches its end only through "Hash of data verified": it checks every write itself.
    if (request_.boardIndex != 0 && progress_->Current().stage != Stage::Done)
        Attempt([&] {
            console_.AppendNote("Warning: the tool ended without saying \"Hash of data verified\": the "
                                "write may not have been checked.");
        });
}

void MainPresenter::ShowVerdict(const RunResult& last) {
    std::string verdict;
    int percent = -1;
    if (cancelRequested_ && !last.ExitedCleanly()) {
        verdict = kUploadCancelledText;
        view_.SetStatusColour(kRed);
    } else {
        switch (VerdictOf(last)) {
        case UploadVerdict::Ok:
            verdict = kUploadOkText;
            percent = 100;
            break;
        case UploadVerdict::Failed:
            verdict = kUploadFailedText;
            view_.SetStatusColour(kRed);
            break;
        case UploadVerdict::NoVerdict:
            break;
        }
    }
    view_.SetStatusCaption(verdict);
    Attempt([&] {
        console_.SetProgress(verdict, percent);
        if (!verdict.empty() && logged_)
            console_.AppendNote(verdict); // a saved log ends with how the upload ended
    });
}

void MainPresenter::CancelPressed() {
    if (!IsRunning() || cancelRequested_)
        return;
    cancelRequested_ = true;
    Attempt([&] { console_.AppendNote("Cancelling: stopping the tool..."); });
    Attempt([&] { runner_.Cancel(); });
}

void MainPresenter::ConsoleClosed() {
    CancelPressed();
}

void MainPresenter::VerifyToggled(bool checked) {
    verifyAfterWriting_ = checked;
    WriteSetting(kVerifyKey, checked ? "1" : "0");
}

} // namespace trevanic
