// SPDX-License-Identifier: MIT
// The upload as the window shows it: the press, what the run reports as it goes, the verdict.
#include "ui/main_presenter.h"

#include "base/attempt.h"
#include "devices/port_names.h"
#include "files/firmware_file.h"
#include "ui/application_facts.h"
#include "ui/console_texts.h"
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
    view_.SetStatusColour(kDarkGreen);
    if (BoardIndex() < 0) {
        FailUnknownBoard();
        return;
    }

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

// The spec's window runs the empty command of a board typed by hand and fails; the failure says why.
void MainPresenter::FailUnknownBoard() {
    run_.reset();
    commandLine_.clear();
    exitStatus_.reset();
    BeginLog(-1);
    const Diagnosis reason = ExplainUnknownBoard(view_.BoardText());
    ShowTooltip(reason);
    Attempt([&] { console_.AppendNote(">> " + reason.what + "\n>> " + reason.nextStep); });
    ShowVerdict(RunVerdict::Failed);
}

std::vector<std::string> MainPresenter::ListedPortNames() {
    std::vector<std::string> names;
    for (const auto& entry : ListPorts())
        names.push_back(ShortPortName(entry.port, platform_)); // as the list shows them
    return names;
}

// The cause and the next step go into the status label's tooltip, where they stay; the caption
// keeps to the verdict words. What the checks found stays under them.
void MainPresenter::ShowTooltip(const std::optional<Diagnosis>& cause) {
    std::vector<std::string> lines;
    if (cause)
        lines = {cause->what, cause->nextStep};
    if (run_) {
        for (const auto& finding : run_->Findings())
            lines.push_back(finding.text);
    }
    SetStatusTooltip(JoinedLines(lines));
}

void MainPresenter::RunNote(const std::string& text) {
    Attempt([&] { console_.AppendNote(text); });
}

void MainPresenter::RunOutput(std::string_view chunk) {
    Attempt([&] { console_.AppendOutput(chunk); });
}

void MainPresenter::RunProgress(const Progress& progress) {
    const std::string caption = ProgressCaption(progress);
    SetStatusCaption(caption, true);
    Attempt([&] { console_.SetProgress(caption, progress.percent); });
}

void MainPresenter::RunCause(const std::optional<Diagnosis>& cause) {
    ShowTooltip(cause);
    if (cause)
        Attempt([&] { console_.AppendNote(">> " + cause->what + "\n>> " + cause->nextStep); });
}

void MainPresenter::RunFinished(const RunOutcome& outcome) {
    commandLine_ = run_->CommandLine();
    const RunResult& last = outcome.ending;
    exitStatus_ = last.Status();
    ShowVerdict(outcome.verdict);
    view_.SetControlsEnabled(true);
    view_.SetUploadButtonCaption(std::string(kUploadCaption));
    Attempt([&] { console_.SetStopOrCloseCaption(std::string(kConsoleCloseCaption)); });
    view_.BringToFront();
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
        view_.SetStatusColour(kRed);
        break;
    case RunVerdict::Cancelled:
        caption = kUploadCancelledText;
        view_.SetStatusColour(kRed);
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

// One button: Cancel while a tool runs, Close after it.
void MainPresenter::StopOrClosePressed() {
    if (IsRunning())
        CancelPressed();
    else
        Attempt([&] { console_.Hide(); });
}

// Escape must not stop a tool by accident; it only puts the finished log away.
void MainPresenter::EscapePressed() {
    if (!IsRunning())
        Attempt([&] { console_.Hide(); });
}

// A run nobody watches is stopped.
void MainPresenter::ConsoleClosed() {
    CancelPressed();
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
