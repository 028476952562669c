// SPDX-License-Identifier: MIT
#pragma once

#include "posix/leftover_processes.h"
#include "upload/process_runner.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QProcess;

namespace trevanic::qt {

// Starts the tool from its argument list, never through a shell, in a process group of its own,
// so that a cancel reaches every process the tool started (a Python script's children too); what
// left the group is found by its mark when the run ends. Output and the ending come through the
// event loop.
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
    void Refuse(ToolRunListener& listener);
    void Deliver(const RunResult& result);
    RunResult EndingOf(const QProcess& process) const;
    void SignalGroup(int signal) const;
    void Finished();
    void EndWhatIsLeft();

    std::unique_ptr<QProcess> process_;
    ToolRunListener* listener_ = nullptr; // set from Start until the ending is handed over
    unsigned run_ = 0;                    // an ending of an earlier run is never handed over
    qint64 group_ = 0;
    bool cancelled_ = false;
    QTimer grace_;
    posix::LeftoverProcesses leftovers_;
};

} // namespace trevanic::qt
