// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_host.h"
#include "posix/linux_system_facts.h"
#include "posix/poll_loop.h"
#include "posix/posix_process_runner.h"
#include "posix/posix_tool_probe.h"
#include "posix/sysfs_port_inventory.h"
#include "posix/termios_serial_monitor.h"

#include <functional>

namespace trevanic::posix {

// The station's timers on the loop.
class PollLoopTimers final : public StationTimers {
public:
    // The loop is held by reference and must outlive these timers; the host declares loop_ before
    // timers_, so it is built first and destroyed last.
    explicit PollLoopTimers(PollLoop& loop) : loop_(loop) {}
    // Timer ids are the loop's own, so Cancel hands them straight back to PollLoop::CancelTimer.
    int After(std::chrono::milliseconds delay, std::function<void()> handler) override {
        return loop_.After(delay, std::move(handler));
    }
    void Cancel(int timer) override { loop_.CancelTimer(timer); }

private:
    PollLoop& loop_;
};

// Linux as the command line sees it. SIGINT, SIGTERM and SIGHUP (a closed terminal) become
// cancel requests on the loop from the moment the host exists.
class PosixCliHost final : public cli::CliHost {
public:
    PosixCliHost();

    Platform HostPlatform() const override { return Platform::Posix; }
    ProcessRunner& Runner() override { return runner_; }
    SystemFacts& System() override { return system_; }
    ToolProbe& Tools() override { return tools_; }
    SerialMonitor& Monitor() override { return monitor_; }
    std::vector<PortDetails> ListPorts() override { return ports_.ListPortDetails(); }
    bool PortExists(const std::string& devicePath) override;
    std::string ApplicationFolder() override;
    std::string CurrentFolder() override;
    bool ErrorIsTerminal() override;
    void ServeUntil(const std::function<bool()>& done, const std::function<void()>& onCancel) override;
    bool CancelRequested() override { return cancelRequested_; }
    // Each new runner takes its own share of SIGCHLD on this loop and keeps a reference to it, so
    // it must be dropped before the host.
    std::unique_ptr<ProcessRunner> NewRunner() override {
        return std::make_unique<PosixProcessRunner>(loop_);
    }
    StationTimers* Timers() override { return &timers_; }

private:
    void CancelRequest();

    // Declared first on purpose: runner_, timers_ and monitor_ take this loop in their
    // initialisers, which run in declaration order, and the runner's destructor still calls
    // DropSignal on it.
    PollLoop loop_;
    PosixProcessRunner runner_{loop_};
    LinuxSystemFacts system_;
    PosixToolProbe tools_;
    SysfsPortInventory ports_;
    PollLoopTimers timers_{loop_};
    TermiosSerialMonitor monitor_{loop_};
    // Once set it stays set, so a signal that came before ServeUntil makes ServeUntil call
    // onCancel at once.
    bool cancelRequested_ = false;
    // Set only while ServeUntil runs; outside it a signal just raises the flag.
    std::function<void()> onCancel_;
};

} // namespace trevanic::posix
