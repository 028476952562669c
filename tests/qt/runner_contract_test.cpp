// SPDX-License-Identifier: MIT
// The runner contract against the Linux runner.
#include "qt/qprocess_runner.h"
#include "runner_contract.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace trevanic::contract {

namespace {

class QtHarness : public ContractHarness {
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
        const QDeadlineTimer deadline(milliseconds);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }
    // Alive, not a zombie waiting for whoever adopted it to reap it.
    bool ProcessGone(unsigned long pid) override {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const qsizetype state = text.lastIndexOf(')') + 2;
        return state >= text.size() || text[state] == 'Z';
    }
    bool IsWindows() const override { return false; }

private:
    qt::QProcessRunner runner_;
};

} // namespace

std::unique_ptr<ContractHarness> MakeHarness() {
    return std::make_unique<QtHarness>();
}

} // namespace trevanic::contract

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
