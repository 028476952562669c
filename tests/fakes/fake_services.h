// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"
#include "files/file_dialog.h"
#include "monitor/serial_monitor.h"
#include "settings/in_memory_settings_store.h"
#include "ui/console_view.h"
#include "upload/process_runner.h"
#include "upload/system_facts.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace trevanic::testing {

// Settings kept in memory; it can be told to fail its writes the way a locked store would.
class FakeSettingsStore : public InMemorySettingsStore {
public:
    // When set, Write throws before reaching the in-memory store, so values already stored stay as
    // they were; reads are not overridden and keep working.
    bool failWrites = false;

    void Write(std::string_view key, std::string_view value) override {
        if (failWrites)
            throw std::runtime_error("settings store is read-only");
        InMemorySettingsStore::Write(key, value);
    }
};

// ListPorts returns a copy of ports as the test prepared them, or throws std::runtime_error while
// fail is set.
class FakePortInventory : public PortInventory {
public:
    std::vector<SerialPortEntry> ports;
    bool fail = false;

    std::vector<SerialPortEntry> ListPorts() override {
        if (fail)
            throw std::runtime_error("device inventory unavailable");
        return ports;
    }
};

// Answers with a prepared choice (or a cancel) and remembers what it was asked.
class FakeFileDialog : public FileDialog {
public:
    // An empty answer plays a cancelled dialog; lastRequest is recorded on every Open, cancelled
    // or not.
    std::optional<ChosenFile> answer;
    std::optional<FileDialogRequest> lastRequest;

    std::optional<ChosenFile> Open(const FileDialogRequest& request) override {
        lastRequest = request;
        return answer;
    }
};

// A tool run the test plays by hand: it keeps the commands it was given, and the test delivers
// output and the ending as the event loop would.
class FakeProcessRunner : public ProcessRunner {
public:
    // commands grows by one per successful Start, in order; startsWhileRunning counts starts made
    // before End or CancelAndWait cleared running.
    std::vector<Command> commands;
    ToolRunListener* listener = nullptr;
    bool running = false;
    int startsWhileRunning = 0;
    int cancels = 0;
    bool waitedForEnd = false;
    std::optional<std::string> failStart; // Start throws this

    // A set failStart throws before anything is recorded, so commands, listener and running keep
    // their earlier values.
    void Start(const Command& command, ToolRunListener& runListener) override {
        if (failStart)
            throw std::runtime_error(*failStart);
        if (running)
            ++startsWhileRunning;
        commands.push_back(command);
        listener = &runListener;
        running = true;
    }
    // Cancel only counts the request; running stays true until the test calls End, as with a tool
    // that ends some time after being asked. CancelAndWait clears running without calling
    // ToolEnded.
    void Cancel() override { ++cancels; }
    void CancelAndWait() override {
        waitedForEnd = true;
        running = false;
    }

    // Both call through listener, so Start must have run first.
    void Output(std::string_view chunk) const { listener->ToolOutput(chunk); }
    // running is cleared before ToolEnded, so a listener that starts the next command from inside
    // ToolEnded is not counted in startsWhileRunning.
    void End(const RunResult& result) {
        running = false;
        listener->ToolEnded(result);
    }
};

class FakeSystemFacts : public SystemFacts {
public:
    std::string userName = "maker";
    std::string portHolder;

    // NamesFile and ReadFirmware both look only here: a path absent from the map is reported
    // missing with empty bytes.
    std::map<std::string, std::string> files; // path -> bytes; others are missing

    std::string UserName() override { return userName; }
    // The same portHolder is answered for every port; empty unless the test sets it.
    std::string PortHolder(const std::string&) override { return portHolder; }
    bool NamesFile(const std::string& path) override { return files.contains(path); }
    FirmwareImage ReadFirmware(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end())
            return {FileState::Missing, {}};
        return {FileState::Read, found->second};
    }
};

// The console window without pixels: what it would show.
class FakeConsoleView : public ConsoleView {
public:
    // begun counts calls of Begin, which empties notes and output and unhides the window, so
    // assertions see only the latest run; percent stays -1 until SetProgress is called.
    int begun = 0;
    std::string title;
    std::string logFileName;
    std::vector<std::string> notes;
    std::string output;
    std::string progressCaption;
    int percent = -1;
    bool running = false; // shows Cancel
    bool verifyChecked = false;
    bool hidden = false;
    int shown = 0;
    std::vector<std::string> monitorRates;
    MonitorOptions monitorOptions;
    bool monitoring = false; // Stop and Reset usable

    void Begin(const std::string& newTitle, const std::string& newLogFileName) override {
        ++begun;
        title = newTitle;
        logFileName = newLogFileName;
        notes.clear();
        output.clear();
        hidden = false;
    }
    void AppendNote(const std::string& text) override { notes.push_back(text); }
    void AppendOutput(std::string_view chunk) override { output.append(chunk); }
    void SetProgress(const std::string& caption, int newPercent) override {
        progressCaption = caption;
        percent = newPercent;
    }
    // running is true only for the exact caption "Cancel"; any other caption sets it false.
    void SetStopOrCloseCaption(const std::string& caption) override { running = caption == "Cancel"; }
    void SetVerifyChecked(bool checked) override { verifyChecked = checked; }
    void SetMonitorRates(const std::vector<std::string>& rates) override { monitorRates = rates; }
    void SetMonitorOptions(const MonitorOptions& options) override { monitorOptions = options; }
    void SetMonitoring(bool on) override { monitoring = on; }
    void Hide() override { hidden = true; }
    void Show() override {
        hidden = false;
        ++shown;
    }

    // A substring match, so a test can check a note without repeating its whole text.
    bool HasNoteContaining(std::string_view text) const {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const std::string& note) { return note.find(text) != std::string::npos; });
    }
};

// A serial port the test plays by hand: it keeps what it was asked to open, and the test delivers
// bytes, the port's loss and the alarm as the event loop would.
class FakeSerialMonitor : public SerialMonitor {
public:
    std::string port;
    int rate = 0;
    // opened counts only opens that succeeded; secondsOpen is whatever the last Send or RingAlarm
    // said.
    int opened = 0;
    std::optional<std::string> refuseOpen; // the message Open throws
    PortProblem refuseOpenWith = PortProblem::Other;
    std::optional<std::string> refuseReset;
    std::vector<ResetKind> resets;
    std::optional<std::chrono::milliseconds> alarm;
    double secondsOpen = 0;
    SerialMonitorListener* listener = nullptr;

    // A refusal throws PortOpenError carrying refuseOpenWith before any field changes; a
    // successful open starts the clock at 0 again.
    void Open(const std::string& newPort, int newRate, SerialMonitorListener& newListener) override {
        if (refuseOpen)
            throw PortOpenError(refuseOpenWith, *refuseOpen);
        port = newPort;
        rate = newRate;
        listener = &newListener;
        ++opened;
        secondsOpen = 0;
    }
    // IsOpen rests on listener alone, so Close and Vanish both leave the port closed.
    void Close() override {
        listener = nullptr;
        alarm.reset();
    }
    bool IsOpen() const override { return listener != nullptr; }
    // A refused reset throws before its kind is recorded, so resets lists only resets that went
    // through.
    void Reset(ResetKind kind) override {
        if (refuseReset)
            throw std::runtime_error(*refuseReset);
        resets.push_back(kind);
    }
    void SetAlarm(std::chrono::milliseconds delay) override { alarm = delay; }
    double SecondsOpen() const override { return secondsOpen; }

    // The clock moves even while the port is closed, but bytes reach a listener only while it is
    // open.
    void Send(std::string_view bytes, double atSeconds) {
        secondsOpen = atSeconds;
        if (listener)
            listener->MonitorBytes(bytes);
    }
    // Fires only with the port open and an alarm pending; the alarm is cleared before
    // MonitorAlarm, so one SetAlarm yields at most one ring and the listener may set the next
    // alarm from inside the call.
    void RingAlarm(double atSeconds) {
        secondsOpen = atSeconds;
        if (listener && alarm) {
            alarm.reset();
            listener->MonitorAlarm();
        }
    }
    // listener is cleared before MonitorPortGone runs, so IsOpen is already false inside the
    // callback and a second Vanish does nothing.
    void Vanish() {
        if (auto* gone = std::exchange(listener, nullptr))
            gone->MonitorPortGone("device disconnected");
    }
};

} // namespace trevanic::testing
