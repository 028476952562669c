// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_host.h"
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace trevanic::testing {

// One tool run as a stand-in plays it: output in the chunks given, then the ending.
struct ScriptedRun {
    std::vector<std::string> chunks;
    RunResult ending;
};

// Plays each started tool's script as the event loop would deliver it; a cancel ends the run at
// once as the runner reports a cancel.
class ScriptedRunner : public ProcessRunner {
public:
    std::deque<ScriptedRun> scripts;
    std::vector<Command> commands;
    bool cancelled = false;

    void Start(const Command& command, ToolRunListener& listener) override {
        commands.push_back(command);
        listener_ = &listener;
    }
    void Cancel() override { cancelled = true; }
    void CancelAndWait() override { listener_ = nullptr; }

    // One step of the loop; false when nothing runs.
    bool Serve() {
        if (!listener_)
            return false;
        ToolRunListener* listener = listener_;
        if (cancelled || scripts.empty()) {
            listener_ = nullptr;
            listener->ToolEnded(cancelled ? RunResult::Cancelled() : RunResult::Exited(0));
            return true;
        }
        ScriptedRun run = std::move(scripts.front());
        scripts.pop_front();
        for (const auto& chunk : run.chunks)
            listener->ToolOutput(chunk);
        listener_ = nullptr;
        listener->ToolEnded(run.ending);
        return true;
    }

private:
    ToolRunListener* listener_ = nullptr;
};

class FakeCliHost : public cli::CliHost {
public:
    Platform platform = Platform::Posix;
    ScriptedRunner runner;
    FakeSystemFacts system;
    FakeToolProbe tools;
    std::vector<PortDetails> ports;
    std::set<std::string> existingPorts = {"/dev/ttyUSB0"};
    bool terminal = false;
    bool cancelBeforeStart = false;
    bool cancelDuringRun = false; // the user presses Ctrl+C while the tool runs
    FakeSerialMonitor monitor;
    // What the board does once its port is open, played while the program serves; then Ctrl+C
    // unless the program is done by then.
    std::function<void(FakeSerialMonitor&)> board;

    Platform HostPlatform() const override { return platform; }
    ProcessRunner& Runner() override { return runner; }
    SystemFacts& System() override { return system; }
    ToolProbe& Tools() override { return tools; }
    SerialMonitor& Monitor() override { return monitor; }
    std::vector<PortDetails> ListPorts() override { return ports; }
    bool PortExists(const std::string& devicePath) override { return existingPorts.contains(devicePath); }
    std::string ApplicationFolder() override { return "/opt/trevanic"; }
    std::string CurrentFolder() override { return "/work"; }
    bool ErrorIsTerminal() override { return terminal; }
    void ServeUntil(const std::function<bool()>& done, const std::function<void()>& onCancel) override {
        if (cancelDuringRun)
            onCancel();
        if (monitor.IsOpen()) {
            if (board)
                board(monitor);
            if (!done())
                onCancel();
            return;
        }
        while (!done() && runner.Serve()) {
        }
    }
    bool CancelRequested() override { return cancelBeforeStart; }
};

} // namespace trevanic::testing
