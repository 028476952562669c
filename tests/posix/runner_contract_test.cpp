// SPDX-License-Identifier: MIT
// The runner contract against the command line's runner and its poll loop.
#include "posix/poll_loop.h"
#include "posix/posix_process_runner.h"
#include "posix_harness.h"

namespace trevanic::contract {

namespace {

class PollLoopHarness : public PosixHarness {
public:
    ProcessRunner& Runner() override { return runner_; }
    bool ServeUntil(const std::function<bool()>& done, int milliseconds) override {
        return loop_.ServeUntil(done, std::chrono::milliseconds(milliseconds));
    }

private:
    posix::PollLoop loop_;
    posix::PosixProcessRunner runner_{loop_};
};

} // namespace

std::unique_ptr<ContractHarness> MakeHarness() {
    return std::make_unique<PollLoopHarness>();
}

} // namespace trevanic::contract
