// SPDX-License-Identifier: MIT
#pragma once

#include "devices/port_inventory.h"
#include "files/file_dialog.h"
#include "settings/in_memory_settings_store.h"
#include "upload/process_runner.h"

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevanic::testing {

// Settings kept in memory; it can be told to fail its writes the way a locked store would.
class FakeSettingsStore : public InMemorySettingsStore {
public:
    bool failWrites = false;

    void Write(std::string_view key, std::string_view value) override {
        if (failWrites)
            throw std::runtime_error("settings store is read-only");
        InMemorySettingsStore::Write(key, value);
    }
};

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
    std::optional<ChosenFile> answer;
    std::optional<FileDialogRequest> lastRequest;

    std::optional<ChosenFile> Open(const FileDialogRequest& request) override {
        lastRequest = request;
        return answer;
    }
};

// Ends every run as told, in order (the last ending repeats), and keeps the commands it got.
class FakeProcessRunner : public ProcessRunner {
public:
    std::deque<RunResult> endings{RunResult::Exited(0)};
    std::vector<Command> commands;
    std::function<void()> whileRunning; // looks at the window while the tool "runs"

    RunResult Run(const Command& command) override {
        commands.push_back(command);
        if (whileRunning)
            whileRunning();
        RunResult ending = endings.front();
        if (endings.size() > 1)
            endings.pop_front();
        return ending;
    }
};

} // namespace trevanic::testing
