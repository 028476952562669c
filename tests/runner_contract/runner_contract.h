// SPDX-License-Identifier: MIT
#pragma once
// The contract both programs' process runners keep, as one table of cases. Each test program
// provides a ContractHarness for its runner (its event loop, where the stand-in tool lies, how to
// tell that a process is gone) and instantiates the suite.

#include "upload/process_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevanic::contract {

class ContractHarness {
public:
    virtual ~ContractHarness() = default;
    virtual ProcessRunner& Runner() = 0;
    // The stand-in tool (contract_tool) started with these words.
    virtual Command Tool(const std::vector<std::string>& words) = 0;
    // A program that does not exist.
    virtual Command MissingTool() = 0;
    // Serves the event loop until done() holds; false when it did not within the time.
    virtual bool ServeUntil(const std::function<bool()>& done, int milliseconds) = 0;
    virtual bool ProcessGone(unsigned long pid) = 0;
    virtual bool IsWindows() const = 0;
};

// Provided by each test program.
std::unique_ptr<ContractHarness> MakeHarness();

// Hears a run as the upload would, and notes whether anything came while Start ran.
struct ContractListener : ToolRunListener {
    std::string output;
    std::optional<RunResult> result;
    int endings = 0;
    bool insideStart = false;
    bool heardDuringStart = false;

    void ToolOutput(std::string_view chunk) override {
        heardDuringStart |= insideStart;
        output.append(chunk);
    }
    void ToolEnded(const RunResult& ending) override {
        heardDuringStart |= insideStart;
        result = ending;
        ++endings;
    }
    // The process id the tool named after "child ".
    unsigned long Child() const {
        const auto at = output.find("child ");
        return at == std::string::npos ? 0 : std::stoul(output.substr(at + 6));
    }
};

enum class Action {
    Nothing,
    CancelAtOnce,
    CancelWhenToolSpeaks,
    CancelWhenChildNamed,
    CancelAndWaitWhenChildNamed
};

struct ContractCase {
    const char* name;
    std::vector<std::string> words; // for the stand-in tool; empty: a program that does not exist
    Action action = Action::Nothing;
    std::optional<RunResult::Ending> ending; // nothing: the listener hears no end at all
    std::optional<int> exitStatus = std::nullopt;
    std::vector<std::string> outputHas = {};
    bool childMustBeGone = false;
};

inline void PrintTo(const ContractCase& c, std::ostream* os) {
    *os << c.name;
}

class RunnerContract : public ::testing::TestWithParam<ContractCase> {
protected:
    void SetUp() override { harness_ = MakeHarness(); }
    void TearDown() override { harness_.reset(); }

    void Start(ContractListener& listener, const std::vector<std::string>& words) {
        listener.insideStart = true;
        harness_->Runner().Start(words.empty() ? harness_->MissingTool() : harness_->Tool(words), listener);
        listener.insideStart = false;
    }
    bool ServeUntilEnded(ContractListener& listener, int milliseconds = 10000) {
        return harness_->ServeUntil([&] { return listener.result.has_value(); }, milliseconds);
    }
    bool ServeUntilChildNamed(ContractListener& listener) {
        return harness_->ServeUntil([&] { return listener.Child() != 0 || listener.result; }, 10000);
    }

    std::unique_ptr<ContractHarness> harness_;
};

TEST_P(RunnerContract, Holds) {
    const ContractCase& c = GetParam();
    ContractListener listener;
    Start(listener, c.words);
    EXPECT_FALSE(listener.heardDuringStart) << "the listener must hear nothing from inside Start";

    switch (c.action) {
    case Action::Nothing:
        break;
    case Action::CancelAtOnce:
        harness_->Runner().Cancel();
        break;
    case Action::CancelWhenToolSpeaks:
        ASSERT_TRUE(harness_->ServeUntil([&] { return !listener.output.empty() || listener.result; }, 10000));
        harness_->Runner().Cancel();
        break;
    case Action::CancelWhenChildNamed:
        ASSERT_TRUE(ServeUntilChildNamed(listener)) << listener.output;
        harness_->Runner().Cancel();
        break;
    case Action::CancelAndWaitWhenChildNamed:
        ASSERT_TRUE(ServeUntilChildNamed(listener)) << listener.output;
        harness_->Runner().CancelAndWait();
        break;
    }

    if (c.ending) {
        ASSERT_TRUE(ServeUntilEnded(listener)) << listener.output;
        EXPECT_EQ(listener.result->ending, *c.ending) << listener.result->reason;
        if (c.exitStatus) {
            EXPECT_EQ(listener.result->exitStatus, *c.exitStatus);
        }
        if (*c.ending == RunResult::Ending::CouldNotStart || *c.ending == RunResult::Ending::Crashed) {
            EXPECT_FALSE(listener.result->reason.empty());
        }
    } else {
        harness_->ServeUntil([] { return false; }, 300);
        EXPECT_FALSE(listener.result) << "nothing may be heard after CancelAndWait";
    }
    for (const auto& part : c.outputHas) {
        EXPECT_NE(listener.output.find(part), std::string::npos) << listener.output;
    }
    if (c.childMustBeGone) {
        const unsigned long child = listener.Child();
        ASSERT_NE(child, 0u) << listener.output;
        EXPECT_TRUE(harness_->ServeUntil([&] { return harness_->ProcessGone(child); }, 5000))
            << "the tool's child " << child << " outlived the run";
    }
    harness_->ServeUntil([] { return false; }, 50);
    EXPECT_LE(listener.endings, 1);
}

// clang-format off
const ContractCase kContractCases[] = {
    {"ExitStatusAndBothOutputs", {"exit", "3"}, Action::Nothing, RunResult::Ending::Exited, 3, {"to stdout", "to stderr"}},
    {"CleanExit", {"exit", "0"}, Action::Nothing, RunResult::Ending::Exited, 0},
    {"ACrashIsACrash", {"crash"}, Action::Nothing, RunResult::Ending::Crashed},
    {"AMissingProgramCannotStart", {}, Action::Nothing, RunResult::Ending::CouldNotStart},
    {"CancelEndsTheToolAndItsChild", {"keep-child"}, Action::CancelWhenChildNamed, RunResult::Ending::Cancelled,
     std::nullopt, {}, true},
    {"CancelEndsAToolThatIgnoresThePoliteRequest", {"ignore-term"}, Action::CancelWhenToolSpeaks, RunResult::Ending::Cancelled},
    {"CancelRightAfterStartReachesEverything", {"keep-child"}, Action::CancelAtOnce, RunResult::Ending::Cancelled},
    {"ANormalEndLeavesNoChildRunning", {"leave-child"}, Action::Nothing, RunResult::Ending::Exited, 0, {}, true},
    {"CancelReachesAChildThatLeftTheGroup", {"detached-child"}, Action::CancelWhenChildNamed,
     RunResult::Ending::Cancelled, std::nullopt, {}, true},
    {"ANormalEndReachesAChildThatLeftTheGroup", {"detached-child", "exit"}, Action::Nothing,
     RunResult::Ending::Exited, 0, {}, true},
    {"CancelAndWaitEndsEverythingAndTellsNothing", {"keep-child"}, Action::CancelAndWaitWhenChildNamed, std::nullopt,
     std::nullopt, {}, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runner, RunnerContract, ::testing::ValuesIn(kContractCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One run at a time: a second Start is refused with a reason, and the run under way goes on.
TEST(RunnerContractSecondStart, IsRefusedAndTheFirstRunGoesOn) {
    const auto harness = MakeHarness();
    ContractListener first;
    ContractListener second;
    harness->Runner().Start(harness->Tool({"keep-child"}), first);
    harness->Runner().Start(harness->Tool({"exit", "0"}), second);
    ASSERT_TRUE(harness->ServeUntil([&] { return second.result.has_value(); }, 10000));
    EXPECT_EQ(second.result->ending, RunResult::Ending::CouldNotStart);
    EXPECT_FALSE(second.result->reason.empty());
    EXPECT_FALSE(first.result);
    ASSERT_TRUE(harness->ServeUntil([&] { return first.Child() != 0; }, 10000)) << first.output;
    harness->Runner().Cancel();
    ASSERT_TRUE(harness->ServeUntil([&] { return first.result.has_value(); }, 10000));
    EXPECT_EQ(first.result->ending, RunResult::Ending::Cancelled);
    EXPECT_EQ(second.endings, 1);
}

// A crash is named in plain words: the signal on Linux, the status on Windows.
TEST(RunnerContractCrash, NamesTheCause) {
    const auto harness = MakeHarness();
    ContractListener listener;
    harness->Runner().Start(harness->Tool({"crash"}), listener);
    ASSERT_TRUE(harness->ServeUntil([&] { return listener.result.has_value(); }, 10000));
    ASSERT_EQ(listener.result->ending, RunResult::Ending::Crashed);
    if (harness->IsWindows()) {
        EXPECT_EQ(static_cast<unsigned long>(listener.result->exitStatus), 0xC0000005ul);
        EXPECT_NE(listener.result->reason.find("access violation"), std::string::npos)
            << listener.result->reason;
    } else {
        EXPECT_EQ(listener.result->signal, SIGABRT);
        EXPECT_NE(listener.result->reason.find("signal " + std::to_string(SIGABRT)), std::string::npos)
            << listener.result->reason;
    }
}

} // namespace trevanic::contract
