// SPDX-License-Identifier: MIT
// The runner contract against the Windows runner.
#include "runner_contract.h"
#include "win32/job_process_runner.h"
#include "win32/utf.h"
#include "win32_test_support.h"

namespace trevanic::contract {

namespace {

// Adapts the shared runner contract to the Windows job-based runner. The contract tests reach it
// through MakeHarness.
class Win32Harness : public ContractHarness {
public:
    ProcessRunner& Runner() override { return runner_; }
    Command Tool(const std::vector<std::string>& words) override {
        // The tool's path goes first with the true flag, as the missing tool's path does. Each
        // given word follows as a plain argument.
        std::vector<Argument> arguments{
            {{win32::Narrow(win32::testing::StandInTool("contract_tool").wstring()), true}}};
        for (const auto& word : words)
            arguments.push_back({{word}});
        return Command(std::move(arguments));
    }
    Command MissingTool() override {
        // A path that does not exist, used to check how the runner reports a tool that cannot
        // start.
        return Command({{{"C:\\nonexistent\\tools\\avrdude", true}}, {{"-v"}}});
    }
    bool ServeUntil(const std::function<bool()>& done, int milliseconds) override {
        return win32::testing::PumpUntil(done, static_cast<DWORD>(milliseconds));
    }
    bool ProcessGone(unsigned long pid) override {
        return win32::testing::ProcessEnded(static_cast<DWORD>(pid));
    }
    bool IsWindows() const override { return true; }

private:
    // The runner is built with the test executable's own module handle.
    win32::JobProcessRunner runner_{GetModuleHandleW(nullptr)};
};

} // namespace

// Each call builds a new harness, so each contract test gets its own runner.
std::unique_ptr<ContractHarness> MakeHarness() {
    return std::make_unique<Win32Harness>();
}

} // namespace trevanic::contract
