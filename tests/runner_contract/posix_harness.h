// SPDX-License-Identifier: MIT
#pragma once
// What the contract needs of a POSIX system, for the window's runner and the command line's.

#include "runner_contract.h"

#include <fstream>
#include <sstream>

namespace trevanic::contract {

class PosixHarness : public ContractHarness {
public:
    Command Tool(const std::vector<std::string>& words) override {
        std::vector<Argument> arguments{{{CONTRACT_TOOL}}};
        for (const auto& word : words)
            arguments.push_back({{word}});
        return Command(std::move(arguments));
    }
    Command MissingTool() override { return Command({{{"/nonexistent/tools/avrdude"}}, {{"-v"}}}); }
    // Alive, not a zombie waiting for whoever adopted it to reap it.
    bool ProcessGone(unsigned long pid) override {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::stringstream text;
        text << stat.rdbuf();
        const std::string line = text.str();
        const auto close = line.rfind(')');
        return !stat || close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
    }
    bool IsWindows() const override { return false; }
};

} // namespace trevanic::contract
