// SPDX-License-Identifier: MIT
#include "ui/main_presenter.h"

#include "devices/serial_port_entry.h"
#include "files/firmware_file.h"
#include "settings/position_text.h"
#include "ui/about_text.h"
#include "ui/application_facts.h"
#include "upload/board_table.h"
#include "upload/command_builder.h"
#include "upload/upload_verdict.h"

#include <exception>

namespace trevanic {

namespace {

constexpr std::string_view kDeviceCaptionPrefix = "device / ";
constexpr std::string_view kNoDeviceCaption = "device / COM";
constexpr std::string_view kUploadCaption = "Upload";
constexpr std::string_view kBrowseCaption = "...";

// Runs one step whose failure must not stop the steps after it.
template <typename Step> void Attempt(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

MainPresenter::MainPresenter(MainView& view, SettingsStore& settings, PortInventory& ports,
                             FileDialog& dialog, ProcessRunner& runner, ToolProbe& tools,
                             std::string applicationFolder, Platform platform)
    : view_(view), settings_(settings), ports_(ports), dialog_(dialog), runner_(runner), tools_(tools),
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
        view_.SetPortTooltip(portDescriptions_.front());
    }

    std::vector<std::string> boards;
    for (const auto& board : Boards())
        boards.emplace_back(board.listText);
    view_.SetBoardList(boards);

    view_.SetStatusCaption("");
    view_.SetFileText("");
    view_.SetBoardText("");
    view_.ProcessPendingEvents();
}

void MainPresenter::RestorePosition() {
    ReadSetting(kTopKey);
    if (const auto top = ParsePosition(settingText_))
        view_.SetWindowTop(*top);
    ReadSetting(kLeftKey);
    if (const auto left = ParsePosition(settingText_))
        view_.SetWindowLeft(*left);
}

void MainPresenter::FillPortList() {
    std::vector<SerialPortEntry> entries;
    Attempt([&] { entries = ports_.ListPorts(); }); // no ports is all a failed query can show
    std::vector<std::string> names;
    portDescriptions_.clear();
    for (auto& entry : entries) {
        names.push_back(std::move(entry.port));
        portDescriptions_.push_back(std::move(entry.description));
    }
    view_.SetPortList(names);
    view_.SetPortTooltip("");
}

void MainPresenter::PortBoxFocusIn() {
    view_.SetStatusCaption("");
    view_.SetDeviceFrameCaption(std::string(kNoDeviceCaption));
    view_.SetBoardText("");
    FillPortList();
}

void MainPresenter::PortBoxFocusOut() {
    if (const auto description = SelectedPortDescription())
        view_.SetPortTooltip(*description);
    view_.SetBoardText("");
    view_.SetFileText("");
}

void MainPresenter::BoardBoxFocusIn() {
    view_.SetStatusCaption("");
}

void MainPresenter::BoardChosen() {
    const int board = view_.BoardIndex();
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
    ReadSetting(kFolderKey);
    if (!settingText_.empty())
        dialogFolder_ = settingText_;

    const FileDialogRequest request{dialogFolder_, DialogFilterIndex(view_.BoardIndex()),
                                    std::string(kFileDialogTitle)};
    std::optional<ChosenFile> chosen;
    Attempt([&] { chosen = dialog_.Open(request); }); // a dialog that fails counts as cancelled
    if (!chosen)
        return;

    auto file = SplitChosenFile(chosen->fullPath, chosen->title);
    fileFolder_ = std::move(file.fileFolder);
    fileName_ = std::move(file.fileName);

    Attempt([&] { view_.SetFileText(chosen->title); });
    Attempt([&] { view_.SetAddressText(std::string(kDefaultStartAddress)); });
    Attempt([&] { view_.SetAddressText(std::string(DefaultStartAddress(view_.FileText()))); });
    WriteSetting(kFolderKey, fileFolder_);
    WriteSetting(kFileKey, chosen->title);
}

void MainPresenter::Upload() {
    view_.SetStatusCaption("");
    view_.ProcessPendingEvents();
    if (view_.FileText().empty() || view_.BoardText().empty())
        return;
    view_.SetStatusColour(kDarkGreen);

    const UploadRequest request{view_.BoardIndex(), view_.PortText(), fileFolder_, fileName_,
                                view_.AddressText()};
    const ToolPaths tools = ResolveTools(request.boardIndex, applicationFolder_, platform_, tools_);
    const Command command = BuildCommand(request, platform_, tools);
    commandLine_ = command.CommandLine(platform_);
    const auto missing = MissingToolFindings(request.boardIndex, tools, platform_, tools_);
    const RunResult result =
        missing.empty() ? RunCommand(command) : RunResult::CouldNotStart(JoinedLines(missing));
    exitStatus_ =
        result.ending == RunResult::Ending::Exited ? std::optional(result.exitStatus) : std::nullopt;
    failureReason_ = result.reason;

    switch (VerdictOf(result)) {
    case UploadVerdict::Ok:
        view_.SetStatusCaption(std::string(kUploadOkText));
        break;
    case UploadVerdict::Failed:
        view_.SetStatusColour(kRed);
        view_.SetStatusCaption(std::string(kUploadFailedText));
        break;
    case UploadVerdict::NoVerdict:
        break;
    }
}

RunResult MainPresenter::RunCommand(const Command& command) {
    if (command.IsEmpty())
        return RunResult::CouldNotStart("no flashing command for this board");
    try {
        return runner_.Run(command);
    } catch (const std::exception& error) {
        return RunResult::CouldNotStart(error.what());
    } catch (...) {
        return RunResult::CouldNotStart("the flashing tool could not be started");
    }
}

void MainPresenter::WindowMousePressed() {
    view_.ShowAbout();
}

void MainPresenter::Closing() {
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

void MainPresenter::ReadSetting(std::string_view key) {
    settingText_.clear();
    Attempt([&] { settingText_ = settings_.Read(key); });
}

void MainPresenter::WriteSetting(std::string_view key, const std::string& value) {
    Attempt([&] { settings_.Write(key, value); });
}

std::optional<std::string> MainPresenter::SelectedPortDescription() const {
    const int index = view_.PortIndex();
    if (index < 0 || index >= PortCount())
        return std::nullopt;
    return portDescriptions_[static_cast<std::size_t>(index)];
}

} // namespace trevanic
