// SPDX-License-Identifier: MIT
// Several runners on one loop, as the station keeps one per slot: each hears its own tool's end,
// and one runner's clean-up after its tool never ends another's.
#include "posix/poll_loop.h"
#include "posix/posix_process_runner.h"

#include <gtest/gtest.h>

#include <optional>

namespace trevanic::posix {
namespace {

class Ending : public ToolRunListener {
public:
    std::optional<RunResult> result;
    void ToolOutput(std::string_view) override {}
    void ToolEnded(const RunResult& ended) override { result = ended; }
};

Command Shell(const std::string& script) {
    return Command({{{"/bin/sh"}}, {{"-c"}}, {{script}}});
}

TEST(RunnersSideBySide, EachToolEndsByItselfAndIsHeardByItsOwnRunner) {
    PollLoop loop;
    std::optional<PosixProcessRunner> quick(std::in_place, loop);
    PosixProcessRunner slow(loop);
    PosixProcessRunner slower(loop);
    Ending quickEnding, slowEnding, slowerEnding;
    slow.Start(Shell("sleep 0.5; exit 3"), slowEnding);
    slower.Start(Shell("sleep 0.8; exit 4"), slowerEnding);
    quick->Start(Shell("exit 0"), quickEnding);

    ASSERT_TRUE(loop.ServeUntil([&] { return quickEnding.result.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(quickEnding.result->ExitedCleanly());
    quick.reset(); // a runner that goes away leaves the others their signal
    ASSERT_TRUE(
        loop.ServeUntil([&] { return slowEnding.result && slowerEnding.result; }, std::chrono::seconds(10)));
    EXPECT_EQ(slowEnding.result->ending, RunResult::Ending::Exited);
    EXPECT_EQ(slowEnding.result->exitStatus, 3);
    EXPECT_EQ(slowerEnding.result->exitStatus, 4);
}

} // namespace
} // namespace trevanic::posix
