// SPDX-License-Identifier: MIT
#pragma once

#include "base/platform.h"
#include "devices/port_details.h"
#include "monitor/serial_monitor.h"
#include "station/station.h"
#include "upload/process_runner.h"
#include "upload/system_facts.h"
#include "upload/tool_locator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trevanic::cli {

// What the command line asks of the system it runs on; each platform's program provides it.
class CliHost {
public:
    virtual ~CliHost() = default;

    virtual Platform HostPlatform() const = 0;
    virtual ProcessRunner& Runner() = 0;
    virtual SystemFacts& System() = 0;
    virtual ToolProbe& Tools() = 0;
    // The board's port after an upload; its events come while ServeUntil serves.
    virtual SerialMonitor& Monitor() = 0;
    // The ports as the system reports them, by their full names.
    virtual std::vector<PortDetails> ListPorts() = 0;
    // Linux: the device path exists; Windows: the port is among the system's serial ports.
    virtual bool PortExists(const std::string& devicePath) = 0;
    virtual std::string ApplicationFolder() = 0;
    virtual std::string CurrentFolder() = 0;
    // Whether standard error is a terminal, where a progress line may rewrite itself.
    virtual bool ErrorIsTerminal() = 0;

    // Serves the program's events until done() holds. A request to cancel from the system (Ctrl+C,
    // SIGTERM, a closed console) calls onCancel from there.
    virtual void ServeUntil(const std::function<bool()>& done, const std::function<void()>& onCancel) = 0;
    // Whether such a request came at any time so far.
    virtual bool CancelRequested() = 0;

    // The station: a runner of its own for each slot and timers on the program's loop. A host
    // without them (null) has no station.
    virtual std::unique_ptr<ProcessRunner> NewRunner() { return nullptr; }
    virtual StationTimers* Timers() { return nullptr; }
};

} // namespace trevanic::cli
