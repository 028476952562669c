// SPDX-License-Identifier: MIT
#include "ui/main_presenter.h"

#include "base/attempt.h"
#include "devices/port_names.h"
#include "devices/serial_port_entry.h"
#include "devices/usb_ids.h"
#include "files/firmware_file.h"
#include "files/typed_file.h"
#include "settings/position_text.h"
#include "ui/about_text.h"
#include "ui/application_facts.h"
#include "ui/control_texts.h"
#include "upload/board_table.h"

#include <algorithm>

namespace trevanic {

namespace {

constexpr std::string_view kDeviceCaptionPrefix = "device / ";
constexpr std::string_view kNoDeviceCaption = "device / COM";
constexpr std::string_view kBrowseCaption = "...";

// As the list index of a drop-down box with free text: -1 unless the text is a list entry.
int IndexOfText(const std::vector<std::string>& list, const std::string& text) {
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

} // namespace

MainPresenter::MainPresenter(MainView& view, const PresenterServices& services, std::string applicationFolder,
                             Platform platform)
    : view_(view), settings_(services.settings), ports_(services.ports), dialog_(services.dialog),
      runner_(services.runner), console_(services.console), system_(services.system), tools_(services.tools),
      monitor_(services.monitor), applicationFolder_(std::move(applicationFolder)), platform_(platform) {}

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

    SetStatusCaption("");
    SetStatusTooltip("");
    view_.SetFileText("");
    view_.SetBoardText("");
    verifyAfterWriting_ = VerifyFromSetting(ReadSetting(kVerifyKey));
    Attempt([&] { console_.SetVerifyChecked(verifyAfterWriting_); });
    LoadMonitorOptions();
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
    portDescriptions_.clear();
    portTooltips_.clear();
    for (auto& entry : entries) {
        portList_.push_back(ShortPortName(entry.port, platform_));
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
    SetStatusCaption("");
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
    SetStatusCaption("");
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
    SetStatusCaption("");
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
    if (!TakesDroppedFiles())
        return;
    SetStatusCaption("");
    if (const auto file = TypedFile(path, LastFolder(), platform_))
        TakeChosenFile(*file);
}

void MainPresenter::FileArgument(const std::string& path) {
    if (!path.empty() && !IsRunning())
        view_.SetFileText(path);
}

std::string MainPresenter::LastFolder() {
    if (!fileFolder_.empty())
        return fileFolder_;
    return ReadSetting(kFolderKey);
}

// The file flashed is the file the box shows: the chosen one while the box shows its title, else
// the path typed or pasted there (a bare name is looked up in the last folder), if a file is
// there. False when the text names no file. The address box keeps what the user set, as they may
// have typed it first.
bool MainPresenter::TakeTypedFile() {
    const std::string text = view_.FileText();
    if (text == fileTitle_ && !fileName_.empty())
        return true;
    const auto file = TypedFile(text, LastFolder(), platform_);
    bool named = false;
    if (file)
        Attempt([&] { named = system_.NamesFile(file->fullPath); });
    if (!named)
        return false;
    auto split = SplitChosenFile(file->fullPath, file->title);
    fileFolder_ = std::move(split.fileFolder);
    fileName_ = std::move(split.fileName);
    fileTitle_ = text;
    dialogFolder_ = fileFolder_;
    WriteSetting(kFolderKey, fileFolder_);
    WriteSetting(kFileKey, file->title);
    return true;
}

void MainPresenter::EnterPressed() {
    Upload();
}

void MainPresenter::ShowLog() {
    Attempt([&] { console_.Show(); });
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
    if (run_)
        run_->CancelAndWait();
    StopMonitor("");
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

// The label and what a screen reader learns of it change together.
void MainPresenter::SetStatusCaption(const std::string& caption, bool progress) {
    view_.SetStatusCaption(caption);
    if (const auto change = statusDescription_.CaptionSet(caption, progress))
        view_.SetStatusDescription(change->description, change->announce);
}

// What the tooltip says, then how to see the log.
void MainPresenter::SetStatusTooltip(const std::string& tooltip) {
    view_.SetStatusTooltip(tooltip.empty() ? std::string(kShowLogHint)
                                           : tooltip + "\n" + std::string(kShowLogHint));
    if (const auto change = statusDescription_.TooltipSet(tooltip))
        view_.SetStatusDescription(change->description, change->announce);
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
