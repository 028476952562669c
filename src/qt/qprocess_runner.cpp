// SPDX-License-Identifier: MIT
#include "qt/qprocess_runner.h"

#include "posix/tool_ending.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace trevanic::qt {

namespace {

// Plain text for the console: no colour codes, and Python writes as it goes instead of at exit.
// The mark lets the end of the run find what the tool started.
QProcessEnvironment ToolEnvironment(const std::string& mark) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NO_COLOR", "1");
    environment.insert("PYTHONUNBUFFERED", "1");
    const auto equals = mark.find('=');
    environment.insert(QString::fromStdString(mark.substr(0, equals)),
                       QString::fromStdString(mark.substr(equals + 1)));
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
    posix::LeftoverProcesses::AdoptOrphans();
    grace_.setSingleShot(true);
    grace_.setInterval(kGraceMilliseconds);
    connect(&grace_, &QTimer::timeout, this, [this] { SignalGroup(SIGKILL); });
}

QProcessRunner::~QProcessRunner() {
    CancelAndWait();
}

void QProcessRunner::Start(const Command& command, ToolRunListener& listener) {
    if (listener_) {
        Refuse(listener);
        return;
    }
    listener_ = &listener;
    ++run_;
    cancelled_ = false;
    group_ = 0;
    process_ = std::make_unique<QProcess>();
    QProcess& process = *process_;
    process.setProgram(QString::fromStdString(command.Program()));
    process.setArguments(ArgumentsOf(command));
    process.setProcessEnvironment(ToolEnvironment(leftovers_.NextMark()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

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
    // The group is known as soon as the child exists, so a cancel at once reaches it. Both sides
    // set it, whichever comes first; the child's own call may already have made this one moot.
    if (const qint64 pid = process.processId(); pid > 0) {
        ::setpgid(static_cast<pid_t>(pid), static_cast<pid_t>(pid));
        group_ = pid;
    }
}

// One run at a time: the one under way keeps its listener; the new one hears why, later.
void QProcessRunner::Refuse(ToolRunListener& listener) {
    QMetaObject::invokeMethod(
        this, [&listener] { listener.ToolEnded(RunResult::CouldNotStart("another tool is still running")); },
        Qt::QueuedConnection);
}

void QProcessRunner::Finished() {
    grace_.stop();
    const QByteArray rest = process_->readAllStandardOutput();
    if (listener_ && !rest.isEmpty())
        listener_->ToolOutput(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())));
    EndWhatIsLeft(); // a child left running would keep the port open
    Deliver(EndingOf(*process_));
}

RunResult QProcessRunner::EndingOf(const QProcess& process) const {
    // Qt gives the signal as the exit code of a crash.
    return posix::EndingOfTool(cancelled_, process.exitStatus() == QProcess::CrashExit, process.exitCode());
}

void QProcessRunner::EndWhatIsLeft() {
    SignalGroup(SIGKILL);
    leftovers_.EndMarked();
}

// The ending goes out once, from the event loop, after Start has returned.
void QProcessRunner::Deliver(const RunResult& result) {
    if (!listener_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, run = run_, result] {
            if (run != run_ || !listener_)
                return; // waited for and dropped meanwhile
            std::exchange(listener_, nullptr)->ToolEnded(result);
        },
        Qt::QueuedConnection);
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
    }
    EndWhatIsLeft();
    process_.reset();
    group_ = 0;
}

void QProcessRunner::SignalGroup(int signal) const {
    if (group_ > 0)
        ::kill(static_cast<pid_t>(-group_), signal);
}

} // namespace trevanic::qt
