// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"
#include "files/file_dialog.h"
#include "monitor/expect_check.h"
#include "monitor/monitor_options.h"
#include "monitor/serial_monitor.h"
#include "settings/settings_store.h"
#include "ui/console_view.h"
#include "ui/main_view.h"
#include "ui/status_description.h"
#include "upload/process_runner.h"
#include "upload/system_facts.h"
#include "upload/tool_locator.h"
#include "upload/upload_request.h"
#include "upload/upload_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevanic {

// The services the main window works with. A service reports a failure by throwing; the
// presenter catches each one where it calls it and turns it into what the user sees. The end of
// a tool run is no failure of the runner: it arrives as the run's result.
struct PresenterServices {
    SettingsStore& settings;
    PortInventory& ports;
    FileDialog& dialog;
    ProcessRunner& runner;
    ConsoleView& console;
    SystemFacts& system;
    ToolProbe& tools;
    SerialMonitor& monitor;
};

// Every decision of the main window: a shell forwards each control event to one method here and
// draws what the presenter sets through the views.
class MainPresenter final : public UploadRunObserver, public ConsoleEvents, public SerialMonitorListener {
public:
    static constexpr float kWideFileBoxWidth = 3615;   // while the start-address box is hidden
    static constexpr float kNarrowFileBoxWidth = 2775; // while it is shown

    MainPresenter(MainView& view, const PresenterServices& services, std::string applicationFolder,
                  Platform platform);

    void Load();
    void PortBoxFocusIn();
    void PortBoxFocusOut();
    void BoardBoxFocusIn();
    void BoardChosen();
    void Browse();
    // Starts an upload, or cancels the one that runs.
    void Upload();
    // Enter in the file or the address box, the last things filled before an upload.
    void EnterPressed();
    void WindowMousePressed();
    // A click on the status label, or its key: the log of the last run, also once the console was
    // closed, and the Verify option before any run.
    void ShowLog();
    // F1.
    void HelpRequested();
    void Closing();
    // A file dropped onto the window: taken as if chosen in the dialog. Not while a run's files
    // are fixed; a shell asks first so that the pointer shows it.
    bool TakesDroppedFiles() const { return !IsRunning(); }
    void FileDropped(const std::string& path);
    // A firmware file named when the program was started (`trevanic FILE`, a desktop entry's file):
    // taken as if typed into the file box. The shell makes a relative path full first.
    void FileArgument(const std::string& path);
    // The system's list of serial ports changed: a board was plugged in or out.
    void PortsChanged();

    void FillPortList();

    // What the upload under way reports.
    void RunNote(const std::string& text) override;
    void RunOutput(std::string_view chunk) override;
    void RunProgress(const Progress& progress) override;
    void RunCause(const std::optional<Diagnosis>& cause) override;
    void RunFinished(const RunOutcome& outcome) override;

    // Stops the run under way, from the upload button or the console.
    void CancelPressed();

    // The console window's controls.
    void StopOrClosePressed() override;
    void EscapePressed() override;
    void ConsoleClosed() override;
    void VerifyToggled(bool checked) override;
    void LogSaveFailed(const std::string& path) override;
    void MonitorToggled(bool checked) override;
    void MonitorRateChosen(const std::string& rate) override;
    void ExpectTextChanged(const std::string& text) override;
    void ExpectTimeoutChanged(const std::string& seconds) override;
    void MonitorStopPressed() override;
    void ResetPressed() override;

    // What the board's open port reports.
    void MonitorBytes(std::string_view bytes) override;
    void MonitorPortGone(const std::string& reason) override;
    void MonitorAlarm() override;

    bool IsMonitoring() const { return monitor_.IsOpen(); }
    const MonitorOptions& Monitoring() const { return monitorOptions_; }
    // How the last check for the firmware's start ended, while it is the news.
    const std::optional<ExpectResult>& LastExpectResult() const { return expectResult_; }

    bool IsRunning() const { return run_ && run_->IsRunning(); }
    int PortIndex() const;
    int BoardIndex() const;
    const std::vector<std::string>& PortDescriptions() const { return portDescriptions_; }
    int PortCount() const { return static_cast<int>(portDescriptions_.size()); }
    const std::string& FileFolder() const { return fileFolder_; }
    const std::string& FileName() const { return fileName_; }
    // The last command run, as the user would type it, and how that run ended.
    const std::string& CommandLine() const { return commandLine_; }
    // Empty when the last tool did not exit by itself (it could not start or was killed).
    std::optional<std::int32_t> ExitStatus() const { return exitStatus_; }

private:
    void SetStatusCaption(const std::string& caption, bool progress = false);
    void SetStatusTooltip(const std::string& tooltip);
    std::string ReadSetting(std::string_view key);
    void WriteSetting(std::string_view key, const std::string& value);
    void RestorePosition();
    std::optional<std::string> SelectedPortDescription() const;
    std::optional<std::string> SelectedPortTooltip() const;
    std::vector<SerialPortEntry> ListPorts();
    void ShowPorts(std::vector<SerialPortEntry> entries);
    void TakeChosenFile(const ChosenFile& chosen);
    bool TakeTypedFile();
    std::string LastFolder();
    std::vector<std::string> ListedPortNames();
    UploadRequest RequestFromWindow() const;
    void BeginLog(int boardIndex);
    void FailUnknownBoard();
    std::vector<std::string> ExplanationLines(const std::optional<Diagnosis>& cause) const;
    void ShowTooltip(const std::optional<Diagnosis>& cause);
    void ShowExplanation(const std::optional<Diagnosis>& cause);
    void ShowVerdict(RunVerdict verdict);
    void LoadMonitorOptions();
    void StartMonitor();
    void StopMonitor(std::string_view note);
    void ShowExpectResult(const std::optional<ExpectResult>& result);

    MainView& view_;
    SettingsStore& settings_;
    PortInventory& ports_;
    FileDialog& dialog_;
    ProcessRunner& runner_;
    ConsoleView& console_;
    SystemFacts& system_;
    ToolProbe& tools_;
    SerialMonitor& monitor_;
    const std::string applicationFolder_;
    const Platform platform_;

    std::vector<std::string> portList_;
    std::vector<std::string> boardList_;
    std::vector<std::string> portDescriptions_;
    std::vector<std::string> portTooltips_;
    std::string fileFolder_;
    std::string fileName_;
    std::string fileTitle_; // what the file box showed when the file was taken
    std::string dialogFolder_;
    std::string commandLine_;
    std::optional<std::int32_t> exitStatus_;
    bool verifyAfterWriting_ = false;

    StatusDescription statusDescription_;
    // The last upload, or the one under way.
    std::optional<UploadRun> run_;
    bool retryShown_ = false;          // the label shows a retry warning, not the stage
    std::optional<Cause> loggedCause_; // the last cause the log explained during the run

    MonitorOptions monitorOptions_;
    std::string monitorPort_; // the device path of the last upload
    int monitorBoard_ = -1;
    std::string verdictTooltip_; // what the tooltip said at the verdict, before the check's result
    std::optional<ExpectCheck> expect_;
    std::optional<ExpectResult> expectResult_;
};

} // namespace trevanic
