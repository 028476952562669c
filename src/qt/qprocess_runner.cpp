// SPDX-License-Identifier: MIT
#include "qt/qprocess_runner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace trevanic::qt {

namespace {

// Plain text for the console: no colour codes, and Python writes as it goes instead of at exit.
QProcessEnvironment ToolEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NO_COLOR", "1");
    environment.insert("PYTHONUNBUFFERED", "1");
    return environment;
}

QStringList ArgumentsOf(const Command& command) {
    QStringList arguments;
    for (const std::string& argument : command.Arguments())
        arguments << QString::fromStdString(argument);
    return arguments;
}

} // namespace

QProcessRunner::QProcessRunner() {
    grace_.setSingleShot(true);
    grace_.setInterval(kGraceMilliseconds);
    connect(&grace_, &QTimer::timeout, this, [this] { SignalGroup(SIGKILL); });
}

QProcessRunner::~QProcessRunner() {
    CancelAndWait();
}

void QProcessRunner::Start(const Command& command, ToolRunListener& listener) {
    CancelAndWait(); // one run at a time; a caller that starts anew has given up the last one
    listener_ = &listener;
    cancelled_ = false;
    group_ = 0;
    process_ = std::make_unique<QProcess>();
    QProcess& process = *process_;
    process.setProgram(QString::fromStdString(command.Program()));
    process.setArguments(ArgumentsOf(command));
    process.setProcessEnvironment(ToolEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    connect(&process, &QProcess::started, this, [this] { group_ = process_->processId(); });
    connect(&process, &QProcess::readyReadStandardOutput, this, [this] {
        const QByteArray chunk = process_->readAllStandardOutput();
        if (listener_ && !chunk.isEmpty())
            listener_->ToolOutput(
                std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
    });
    connect(&process, &QProcess::finished, this, [this] { Finished(); });
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Deliver(RunResult::CouldNotStart(process_->errorString().toStdString()));
    });
    process.start(QIODevice::ReadOnly);
}

void QProcessRunner::Finished() {
    grace_.stop();
    if (cancelled_)
        SignalGroup(SIGKILL); // what the tool left running would keep the port open
    const QByteArray rest = process_->readAllStandardOutput();
    if (listener_ && !rest.isEmpty())
        listener_->ToolOutput(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())));
    if (process_->exitStatus() == QProcess::CrashExit)
        Deliver(RunResult::EndedAbnormally("The tool was ended by signal " +
                                           std::to_string(process_->exitCode()) + "."));
    else
        Deliver(RunResult::Exited(process_->exitCode()));
}

// The ending goes out once, from the event loop, after Start has returned.
void QProcessRunner::Deliver(const RunResult& result) {
    ToolRunListener* listener = std::exchange(listener_, nullptr);
    if (!listener)
        return;
    QMetaObject::invokeMethod(
        this, [listener, result] { listener->ToolEnded(result); }, Qt::QueuedConnection);
}

void QProcessRunner::Cancel() {
    if (!process_ || process_->state() == QProcess::NotRunning || cancelled_)
        return;
    cancelled_ = true;
    SignalGroup(SIGTERM);
    grace_.start();
}

void QProcessRunner::CancelAndWait() {
    listener_ = nullptr;
    grace_.stop();
    if (!process_)
        return;
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        SignalGroup(SIGTERM);
        if (!process_->waitForFinished(kGraceMilliseconds)) {
            SignalGroup(SIGKILL);
            process_->kill();
            process_->waitForFinished(kGraceMilliseconds);
        }
        SignalGroup(SIGKILL);
    }
    process_.reset();
    group_ = 0;
}

void QProcessRunner::SignalGroup(int signal) const {
    if (group_ > 0)
        ::kill(static_cast<pid_t>(-group_), signal);
}

} // namespace trevanic::qt
