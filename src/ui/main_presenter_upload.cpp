// SPDX-License-Identifier: MIT
// The upload as the window shows it: the press, what the run reports as it goes, the verdict.
#include "ui/main_presenter.h"

#include "base/attempt.h"
#include "devices/port_names.h"
#include "files/firmware_file.h"
#include "ui/application_facts.h"
#include "ui/console_texts.h"
#include "ui/contrast.h"
#include "ui/control_texts.h"
#include "ui/log_file_name.h"
#include "upload/board_table.h"
#include "upload/command_builder.h"
#include "upload/diagnosis_texts.h"
#include "upload/upload_verdict.h"

#include <ctime>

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
    SetStatusCaption("");
    SetStatusTooltip("");
    view_.RepaintNow();
    // A press that cannot run sets no verdict; it shows where to look.
    if (view_.BoardText().empty()) {
        view_.ShowHint(MissingInput::Board, std::string(kChooseBoardHint));
        return;
    }
    if (view_.FileText().empty()) {
        view_.ShowHint(MissingInput::File, std::string(kChooseFileHint));
        return;
    }
    if (!TakeTypedFile()) {
        view_.ShowHint(MissingInput::File, std::string(kNoSuchFileHint));
        return;
    }
    view_.SetStatusColour(ReadableOn(kDarkGreen, view_.StatusBackground()));
    if (BoardIndex() < 0) {
        FailUnknownBoard();
        return;
    }

    // Our own monitor must never be the program that holds the port the upload needs.
    StopMonitor("");
    expectResult_.reset();
    monitorPort_ = RequestFromWindow().port;
    monitorBoard_ = BoardIndex();
    run_.reset();
    run_.emplace(RunServices{runner_, system_, tools_, [this] { return ListedPortNames(); }}, *this,
                 UploadOrder{RequestFromWindow(), applicationFolder_, platform_, verifyAfterWriting_});
    commandLine_ = run_->CommandLine();
    exitStatus_.reset();
    view_.SetControlsEnabled(false);
    view_.SetUploadButtonCaption(std::string(kCancelCaption));
    BeginLog(BoardIndex());
    Attempt([&] {
        console_.SetStopOrCloseCaption(std::string(kConsoleCancelCaption));
        for (const auto& finding : run_->Findings())
            console_.AppendNote("Check: " + finding.text);
    });
    ShowTooltip(std::nullopt);
    run_->Start();
}

void MainPresenter::BeginLog(int boardIndex) {
    Attempt([&] {
        console_.Begin(ConsoleTitle(boardIndex), LogFileName(boardIndex, LocalTimeNow()));
        console_.AppendNote(commandLine_);
    });
}

// A board typed by hand has no command to run: the press ends red, as it always did, and says why.
void MainPresenter::FailUnknownBoard() {
    run_.reset();
    commandLine_.clear();
    exitStatus_.reset();
    BeginLog(-1);
    ShowVerdict(RunVerdict::Failed);
    ShowExplanation(ExplainUnknownBoard(view_.BoardText()));
}

std::vector<std::string> MainPresenter::ListedPortNames() {
    std::vector<std::string> names;
    for (const auto& entry : ListPorts())
        names.push_back(ShortPortName(entry.port, platform_)); // as the list shows them
    return names;
}

std::vector<std::string> MainPresenter::ExplanationLines(const std::optional<Diagnosis>& cause) const {
    std::vector<std::string> lines;
    if (cause)
        lines = {cause->what, cause->nextStep};
    if (run_) {
        for (const auto& finding : run_->Findings()) {
            if (!cause || cause->nextStep.find(finding.text) == std::string::npos) // said already
                lines.push_back(finding.text);
        }
    }
    return lines;
}

// The cause and the next step go into the status label's tooltip, where they stay; the caption
// keeps to the verdict words. What the checks found stays under them.
void MainPresenter::ShowTooltip(const std::optional<Diagnosis>& cause) {
    SetStatusTooltip(JoinedLines(ExplanationLines(cause)));
}

// After the verdict: the tooltip, and the last block of the log, so that the log ends with what
// went wrong (or what a green verdict must still say) and the findings that still matter.
void MainPresenter::ShowExplanation(const std::optional<Diagnosis>& cause) {
    const std::vector<std::string> lines = ExplanationLines(cause);
    SetStatusTooltip(JoinedLines(lines));
    if (lines.empty())
        return;
    std::string block;
    for (const auto& line : lines)
        block += (block.empty() ? ">> " : "\n>> ") + line;
    Attempt([&] { console_.AppendNote(block); });
}

void MainPresenter::RunNote(const std::string& text) {
    Attempt([&] { console_.AppendNote(text); });
}

void MainPresenter::RunOutput(std::string_view chunk) {
    Attempt([&] { console_.AppendOutput(chunk); });
}

// A retry warning keeps the label while the tool still connects: it is the news then.
void MainPresenter::RunProgress(const Progress& progress) {
    if (retryShown_ && progress.stage <= Stage::Connecting)
        return;
    retryShown_ = false;
    const std::string caption = ProgressCaption(progress);
    SetStatusCaption(caption, true);
    Attempt([&] { console_.SetProgress(caption, progress.percent); });
}

// Said as soon as it is known, while the tool still runs: in the tooltip, and while the tool
// retries in the label and the log.
void MainPresenter::RunCause(const std::optional<Diagnosis>& cause) {
    if (!IsRunning())
        return; // the end shows the cause with the verdict
    const bool retrying = cause && CertaintyOf(cause->cause) == Certainty::Provisional;
    if (retrying) {
        SetStatusCaption(RetryCaption(*cause), retryShown_); // spoken when first known
        retryShown_ = true;
        std::vector<std::string> lines = ExplanationLines(cause);
        lines.insert(lines.begin(), RetrySentence(*cause));
        SetStatusTooltip(JoinedLines(lines));
    } else {
        ShowTooltip(cause);
    }
    // A retry warning goes into the log at once, among the retries it explains; a firm cause is
    // the log's last block, after the verdict.
    if (retrying && cause->cause != loggedCause_) {
        loggedCause_ = cause->cause;
        Attempt([&] { console_.AppendNote(">> " + cause->what + "\n>> " + cause->nextStep); });
    }
}

void MainPresenter::RunFinished(const RunOutcome& outcome) {
    commandLine_ = run_->CommandLine();
    exitStatus_ = outcome.ending.Status();
    retryShown_ = false;
    loggedCause_.reset();
    ShowVerdict(outcome.verdict);
    const auto explained = outcome.cause ? outcome.cause : outcome.caveat;
    ShowExplanation(explained);
    verdictTooltip_ = JoinedLines(ExplanationLines(explained));
    view_.SetControlsEnabled(true);
    view_.SetUploadButtonCaption(std::string(kUploadCaption));
    Attempt([&] { console_.SetStopOrCloseCaption(std::string(kConsoleCloseCaption)); });
    view_.BringToFront();
    if (outcome.verdict == RunVerdict::Ok && monitorOptions_.enabled)
        StartMonitor();
}

void MainPresenter::ShowVerdict(RunVerdict verdict) {
    std::string caption;
    int percent = 0;
    switch (verdict) {
    case RunVerdict::Ok:
        caption = kUploadOkText;
        percent = 100;
        break;
    case RunVerdict::Failed:
        caption = kUploadFailedText;
        view_.SetStatusColour(ReadableOn(kRed, view_.StatusBackground()));
        break;
    case RunVerdict::Cancelled:
        caption = kUploadCancelledText;
        view_.SetStatusColour(ReadableOn(kRed, view_.StatusBackground()));
        break;
    case RunVerdict::NoVerdict:
        break;
    }
    SetStatusCaption(caption);
    Attempt([&] {
        console_.SetProgress(caption, percent);
        if (!caption.empty())
            console_.AppendNote(caption); // a saved log ends with how the upload ended
    });
}

void MainPresenter::CancelPressed() {
    if (IsRunning())
        run_->Cancel();
}

// One button: Cancel while a tool runs, Close after it. A monitor nobody watches is stopped.
void MainPresenter::StopOrClosePressed() {
    if (IsRunning()) {
        CancelPressed();
        return;
    }
    StopMonitor("");
    Attempt([&] { console_.Hide(); });
}

// Escape must not stop a tool by accident; it only puts the finished log away.
void MainPresenter::EscapePressed() {
    if (IsRunning())
        return;
    StopMonitor("");
    Attempt([&] { console_.Hide(); });
}

// A run nobody watches is stopped.
void MainPresenter::ConsoleClosed() {
    CancelPressed();
    StopMonitor("");
}

void MainPresenter::LogSaveFailed(const std::string& path) {
    Attempt([&] { console_.AppendNote("The log could not be saved to " + path + "."); });
}

void MainPresenter::VerifyToggled(bool checked) {
    verifyAfterWriting_ = checked;
    if (run_)
        run_->SetVerify(checked);
    WriteSetting(kVerifyKey, std::string(VerifySetting(checked)));
}

} // namespace trevanic
