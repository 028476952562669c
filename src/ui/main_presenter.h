// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"
#include "files/file_dialog.h"
#include "settings/settings_store.h"
#include "ui/main_view.h"
#include "upload/command.h"
#include "upload/process_runner.h"
#include "upload/tool_locator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevanic {

// Every decision of the main window: a shell forwards each control event to one method here and
// draws what the presenter sets through the view.
class MainPresenter {
public:
    static constexpr float kWideFileBoxWidth = 3615;   // while the start-address box is hidden
    static constexpr float kNarrowFileBoxWidth = 2775; // while it is shown

    MainPresenter(MainView& view, SettingsStore& settings, PortInventory& ports, FileDialog& dialog,
                  ProcessRunner& runner, ToolProbe& tools, std::string applicationFolder, Platform platform);

    void Load();
    void PortBoxFocusIn();
    void PortBoxFocusOut();
    void BoardBoxFocusIn();
    void BoardChosen();
    void Browse();
    void Upload();
    void WindowMousePressed();
    void Closing();

    void FillPortList();

    const std::vector<std::string>& PortDescriptions() const { return portDescriptions_; }
    int PortCount() const { return static_cast<int>(portDescriptions_.size()); }
    const std::string& FileFolder() const { return fileFolder_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& SettingText() const { return settingText_; }
    // The last command run, as the user would type it, and how that run ended.
    const std::string& CommandLine() const { return commandLine_; }
    // Empty when the last tool did not exit by itself (it could not start or was killed).
    std::optional<std::int32_t> ExitStatus() const { return exitStatus_; }
    // Why the last tool could not start or did not end normally; empty when it exited.
    const std::string& FailureReason() const { return failureReason_; }

private:
    void ReadSetting(std::string_view key);
    void WriteSetting(std::string_view key, const std::string& value);
    void RestorePosition();
    std::optional<std::string> SelectedPortDescription() const;
    RunResult RunCommand(const Command& command);

    MainView& view_;
    SettingsStore& settings_;
    PortInventory& ports_;
    FileDialog& dialog_;
    ProcessRunner& runner_;
    ToolProbe& tools_;
    const std::string applicationFolder_;
    const Platform platform_;

    std::vector<std::string> portDescriptions_;
    std::string fileFolder_;
    std::string fileName_;
    std::string settingText_;
    std::string dialogFolder_;
    std::string commandLine_;
    std::optional<std::int32_t> exitStatus_;
    std::string failureReason_;
};

} // namespace trevanic
