// SPDX-License-Identifier: MIT
#pragma once

#include "upload/process_runner.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QProcess;

namespace trevanic::qt {

// Starts the tool from its argument list, never through a shell, in a process group of its own,
// so that a cancel reaches every process the tool started (a Python script's children too).
// Output and the ending come through the event loop.
class QProcessRunner : public QObject, public ProcessRunner {
public:
    // How long a tool may take to end after a polite request before it is killed.
    static constexpr int kGraceMilliseconds = 700;

    QProcessRunner();
    ~QProcessRunner() override;

    void Start(const Command& command, ToolRunListener& listener) override;
    void Cancel() override;
    void CancelAndWait() override;

private:
    void Deliver(const RunResult& result);
    void SignalGroup(int signal) const;
    void Finished();

    std::unique_ptr<QProcess> process_;
    ToolRunListener* listener_ = nullptr;
    qint64 group_ = 0;
    bool cancelled_ = false;
    QTimer grace_;
};

} // namespace trevanic::qt
