// SPDX-License-Identifier: MIT
// The runner contract against the Linux runner.
#include "posix_harness.h"
#include "qt/qprocess_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace trevanic::contract {

namespace {

// QtHarness plugs a QProcessRunner into the POSIX harness; that runner's output and endings come
// through the Qt event loop, so the contract must serve that loop for anything to be heard.
class QtHarness : public PosixHarness {
public:
    ProcessRunner& Runner() override { return runner_; }
    // Checks done() before each round, so a condition that already holds returns true even when
    // the time is zero. Each round handles pending events for up to 10 ms and then sleeps 1 ms so
    // the wait does not spin.
    bool ServeUntil(const std::function<bool()>& done, int milliseconds) override {
        const QDeadlineTimer deadline(milliseconds);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

private:
    qt::QProcessRunner runner_;
};

} // namespace

std::unique_ptr<ContractHarness> MakeHarness() {
    return std::make_unique<QtHarness>();
}

} // namespace trevanic::contract

int main(int argc, char** argv) {
    // The application object must exist before any test runs, because the runner and processEvents
    // need one; it lives until RUN_ALL_TESTS returns.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
