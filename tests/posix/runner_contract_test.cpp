// SPDX-License-Identifier: MIT
// The runner contract against the command line's runner and its poll loop.
#include "posix/poll_loop.h"
#include "posix/posix_process_runner.h"
#include "runner_contract.h"

#include <fstream>
#include <sstream>

namespace trevanic::contract {

namespace {

class PosixHarness : public ContractHarness {
public:
    ProcessRunner& Runner() override { return runner_; }
    Command Tool(const std::vector<std::string>& words) override {
        std::vector<Argument> arguments{{{CONTRACT_TOOL}}};
        for (const auto& word : words)
            arguments.push_back({{word}});
        return Command(std::move(arguments));
    }
    Command MissingTool() override { return Command({{{"/nonexistent/tools/avrdude"}}, {{"-v"}}}); }
    bool ServeUntil(const std::function<bool()>& done, int milliseconds) override {
        return loop_.ServeUntil(done, std::chrono::milliseconds(milliseconds));
    }
    // Alive, not a zombie waiting for whoever adopted it to reap it.
    bool ProcessGone(unsigned long pid) override {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::stringstream text;
        text << stat.rdbuf();
        const std::string line = text.str();
        const auto state = line.rfind(')') + 2;
        return !stat || state >= line.size() || line[state] == 'Z';
    }
    bool IsWindows() const override { return false; }

private:
    posix::PollLoop loop_;
    posix::PosixProcessRunner runner_{loop_};
};

} // namespace

std::unique_ptr<ContractHarness> MakeHarness() {
    return std::make_unique<PosixHarness>();
}

} // namespace trevanic::contract
