// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_host.h"
#include "win32/comm_serial_monitor.h"
#include "win32/file_tool_probe.h"
#include "win32/job_process_runner.h"
#include "win32/windows_system_facts.h"
#include "win32/wmi_port_inventory.h"

#include <windows.h>

namespace trevanic::win32 {

// Windows as the command line sees it. The runner reports through a message-only window, so the
// host pumps messages while a run goes on. Ctrl+C, Ctrl+Break and the console's close become
// cancel requests; on a close the handler waits until the run has ended, since Windows ends the
// program as soon as the handler returns.
class WindowsCliHost final : public cli::CliHost {
public:
    WindowsCliHost();
    ~WindowsCliHost() override;
    WindowsCliHost(const WindowsCliHost&) = delete;
    WindowsCliHost& operator=(const WindowsCliHost&) = delete;

    Platform HostPlatform() const override { return Platform::Windows; }
    ProcessRunner& Runner() override { return runner_; }
    SystemFacts& System() override { return system_; }
    ToolProbe& Tools() override { return tools_; }
    SerialMonitor& Monitor() override { return monitor_; }
    std::vector<PortDetails> ListPorts() override;
    bool PortExists(const std::string& devicePath) override;
    std::string ApplicationFolder() override;
    std::string CurrentFolder() override;
    bool ErrorIsTerminal() override;
    void ServeUntil(const std::function<bool()>& done, const std::function<void()>& onCancel) override;
    bool CancelRequested() override;

    // Tells a waiting close handler that the program may end now.
    static void Finished();

private:
    JobProcessRunner runner_;
    WindowsSystemFacts system_;
    FileToolProbe tools_;
    WmiPortInventory ports_;
    CommSerialMonitor monitor_;
};

} // namespace trevanic::win32
