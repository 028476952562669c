// SPDX-License-Identifier: MIT
#include "ui/main_presenter.h"

#include "devices/port_names.h"
#include "devices/serial_port_entry.h"
#include "devices/usb_ids.h"
#include "files/firmware_file.h"
#include "files/typed_file.h"
#include "settings/position_text.h"
#include "ui/about_text.h"
#include "ui/application_facts.h"
#include "ui/control_texts.h"
#include "ui/log_file_name.h"
#include "upload/board_table.h"
#include "upload/command_builder.h"
#include "upload/firmware_checks.h"
#include "upload/upload_verdict.h"

#include <algorithm>
#include <ctime>
#include <exception>

namespace trevanic {

namespace {

constexpr std::string_view kDeviceCaptionPrefix = "device / ";
constexpr std::string_view kNoDeviceCaption = "device / COM";
constexpr std::string_view kBrowseCaption = "...";
constexpr std::string_view kVerifyKey = "Verify";

// Runs one step whose failure must not stop the steps after it.
template <typename Step> void Attempt(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

// As the list index of a drop-down box with free text: -1 unless the text is a list entry.
int IndexOfText(const std::vector<std::string>& list, const std::string& text) {
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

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

MainPresenter::MainPresenter(MainView& view, const PresenterServices& services, std::string applicationFolder,
                             Platform platform)
    : view_(view), settings_(services.settings), ports_(services.ports), dialog_(services.dialog),
      runner_(services.runner), console_(services.console), system_(services.system), tools_(services.tools),
      applicationFolder_(std::move(applicationFolder)), platform_(platform) {}

void MainPresenter::Load() {
    view_.SetWindowCaption(WindowCaption(kApplicationFacts));
    RestorePosition();
    view_.SetDeviceFrameCaption(std::string(kNoDeviceCaption));
    view_.SetFileFrameCaption(std::string(kHexFileCaption));
    view_.SetFileBoxWidth(kWideFileBoxWidth);
    view_.SetAddressBoxVisible(false);
    view_.SetAddressText(std::string(kDefaultStartAddress));
    view_.SetUploadButtonCaption(std::string(kUploadCaption));
    view_.SetBrowseButtonCaption(std::string(kBrowseCaption));

    FillPortList();
    if (PortCount() > 0) {
        view_.SelectPort(0);
        view_.SetPortTooltip(portTooltips_.front());
    }

    boardList_.clear();
    for (const auto& board : Boards())
        boardList_.emplace_back(board.listText);
    view_.SetBoardList(boardList_);

    view_.SetStatusCaption("");
    view_.SetFileText("");
    view_.SetBoardText("");
    verifyAfterWriting_ = ReadSetting(kVerifyKey) == "1";
    Attempt([&] { console_.SetVerifyChecked(verifyAfterWriting_); });
    view_.RepaintNow();
}

// A stored place is taken only where the window can still be reached: a screen that is gone or a
// damaged value must not open it out of sight, where it would stay, since its place is saved
// only when it is on screen.
void MainPresenter::RestorePosition() {
    const auto top = ParsePosition(ReadSetting(kTopKey));
    const auto left = ParsePosition(ReadSetting(kLeftKey));
    if (!top && !left)
        return;
    ScreenRect frame = view_.WindowFrame();
    frame.top = top.value_or(static_cast<float>(frame.top));
    frame.left = left.value_or(static_cast<float>(frame.left));
    if (!IsMostlyOnAScreen(frame, view_.ScreenWorkAreas()))
        return;
    if (top)
        view_.SetWindowTop(*top);
    if (left)
        view_.SetWindowLeft(*left);
}

std::vector<SerialPortEntry> MainPresenter::ListPorts() {
    std::vector<SerialPortEntry> entries;
    Attempt([&] { entries = ports_.ListPorts(); }); // no ports is all a failed query can show
    if (platform_ == Platform::Posix)
        OrderPortsLikelyBoardFirst(entries); // the board, not a built-in UART, comes first
    return entries;
}

void MainPresenter::ShowPorts(std::vector<SerialPortEntry> entries) {
    portList_.clear();
    portPaths_.clear();
    portDescriptions_.clear();
    portTooltips_.clear();
    for (auto& entry : entries) {
        portList_.push_back(ShortPortName(entry.port, platform_));
        portPaths_.push_back(std::move(entry.port));
        portTooltips_.push_back(PortTooltip(entry.description, entry.usb));
        portDescriptions_.push_back(std::move(entry.description));
    }
    view_.SetPortList(portList_);
}

void MainPresenter::FillPortList() {
    ShowPorts(ListPorts());
    view_.SetPortTooltip("");
}

// A refresh never takes from the user what they typed or chose, nor the board or the file; a
// lone new port is chosen for a user who has none yet.
void MainPresenter::PortsChanged() {
    const std::string text = view_.PortText();
    const std::vector<std::string> before = portList_;
    ShowPorts(ListPorts());
    std::vector<int> added;
    for (int i = 0; i < PortCount(); ++i) {
        if (std::find(before.begin(), before.end(), portList_[static_cast<std::size_t>(i)]) == before.end())
            added.push_back(i);
    }
    if (text.empty() && added.size() == 1)
        view_.SelectPort(added.front());
    else
        view_.SetPortText(text);
    const auto tooltip = SelectedPortTooltip();
    view_.SetPortTooltip(tooltip.value_or(""));
}

void MainPresenter::PortBoxFocusIn() {
    view_.SetStatusCaption("");
    view_.SetDeviceFrameCaption(std::string(kNoDeviceCaption));
    view_.SetBoardText("");
    FillPortList();
}

void MainPresenter::PortBoxFocusOut() {
    if (const auto tooltip = SelectedPortTooltip())
        view_.SetPortTooltip(*tooltip);
    view_.SetBoardText("");
    view_.SetFileText("");
}

void MainPresenter::BoardBoxFocusIn() {
    view_.SetStatusCaption("");
}

void MainPresenter::BoardChosen() {
    const int board = BoardIndex();
    view_.SetFileText("");
    view_.SetFileFrameCaption(std::string(FileKindCaption(board)));
    if (ShowsStartAddress(board)) {
        view_.SetFileBoxWidth(kNarrowFileBoxWidth);
        view_.SetAddressBoxVisible(true);
        view_.SetAddressText(std::string(kDefaultStartAddress));
        view_.SetFileFrameCaption(std::string(kBinFileWithAddressCaption));
    } else {
        view_.SetFileBoxWidth(kWideFileBoxWidth);
        view_.SetAddressBoxVisible(false);
    }
    if (const auto description = SelectedPortDescription())
        view_.SetDeviceFrameCaption(std::string(kDeviceCaptionPrefix) + view_.PortText() + " - " +
                                    *description);
}

void MainPresenter::Browse() {
    view_.SetStatusCaption("");
    if (const std::string folder = ReadSetting(kFolderKey); !folder.empty())
        dialogFolder_ = folder;

    const FileDialogRequest request{dialogFolder_, DialogFilterIndex(BoardIndex()),
                                    std::string(kFileDialogTitle)};
    std::optional<ChosenFile> chosen;
    Attempt([&] { chosen = dialog_.Open(request); }); // a dialog that fails counts as cancelled
    if (chosen)
        TakeChosenFile(*chosen);
}

void MainPresenter::TakeChosenFile(const ChosenFile& chosen) {
    auto file = SplitChosenFile(chosen.fullPath, chosen.title);
    fileFolder_ = std::move(file.fileFolder);
    fileName_ = std::move(file.fileName);
    fileTitle_ = chosen.title;

    Attempt([&] { view_.SetFileText(chosen.title); });
    Attempt([&] { view_.SetAddressText(std::string(kDefaultStartAddress)); });
    Attempt([&] { view_.SetAddressText(std::string(DefaultStartAddress(view_.FileText()))); });
    WriteSetting(kFolderKey, fileFolder_);
    WriteSetting(kFileKey, chosen.title);
}

void MainPresenter::FileDropped(const std::string& path) {
    if (IsRunning())
        return;
    view_.SetStatusCaption("");
    if (const auto file = TypedFile(path, LastFolder(), platform_))
        TakeChosenFile(*file);
}

std::string MainPresenter::LastFolder() {
    if (!fileFolder_.empty())
        return fileFolder_;
    return ReadSetting(kFolderKey);
}

// A path typed or pasted into the file box is the file to flash; a bare name is looked up in the
// last folder. The address box keeps what the user set, as they may have typed it first.
void MainPresenter::TakeTypedFile() {
    const std::string text = view_.FileText();
    if (text == fileTitle_)
        return;
    const auto file = TypedFile(text, LastFolder(), platform_);
    if (!file)
        return;
    auto split = SplitChosenFile(file->fullPath, file->title);
    fileFolder_ = std::move(split.fileFolder);
    fileName_ = std::move(split.fileName);
    fileTitle_ = text;
    dialogFolder_ = fileFolder_;
    WriteSetting(kFolderKey, fileFolder_);
    WriteSetting(kFileKey, file->title);
}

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
    Attempt([&] {
        for (const auto& entry : ListPorts())
            context.existingPorts.push_back(ShortPortName(entry.port, platform_)); // as the list shows them
    });
    Attempt([&] { context.userName = system_.UserName(); });
    Attempt([&] { context.portHolder = system_.PortHolder(request_.port); });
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

void MainPresenter::WindowMousePressed() {
    view_.ShowAbout();
}

void MainPresenter::HelpRequested() {
    view_.ShowAbout();
}

// The close is never refused: a running tool is stopped first, so it cannot go on writing into a
// board that nobody watches.
void MainPresenter::Closing() {
    if (IsRunning()) {
        cancelRequested_ = true;
        phase_ = RunPhase::Idle;
        Attempt([&] { runner_.CancelAndWait(); });
    }
    const float top = view_.WindowTop();
    const float left = view_.WindowLeft();
    if (top > 0)
        WriteSetting(kTopKey, FormatPosition(top));
    if (left > 0) {
        WriteSetting(kLeftKey, FormatPosition(left));
        WriteSetting(kPortKey, view_.PortText());
    }
    view_.CloseAbout();
}

std::string MainPresenter::ReadSetting(std::string_view key) {
    std::string text;
    Attempt([&] { text = settings_.Read(key); });
    return text;
}

void MainPresenter::WriteSetting(std::string_view key, const std::string& value) {
    Attempt([&] { settings_.Write(key, value); });
}

int MainPresenter::PortIndex() const {
    return IndexOfText(portList_, view_.PortText());
}

int MainPresenter::BoardIndex() const {
    return IndexOfText(boardList_, view_.BoardText());
}

std::optional<std::string> MainPresenter::SelectedPortTooltip() const {
    const int index = PortIndex();
    if (index < 0 || index >= PortCount())
        return std::nullopt;
    return portTooltips_[static_cast<std::size_t>(index)];
}

std::optional<std::string> MainPresenter::SelectedPortDescription() const {
    const int index = PortIndex();
    if (index < 0 || index >= PortCount())
        return std::nullopt;
    return portDescriptions_[static_cast<std::size_t>(index)];
}

} // namespace trevanic
