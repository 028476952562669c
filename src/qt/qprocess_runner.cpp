// SPDX-License-Identifier: MIT
#include "qt/qprocess_runner.h"

#include "qt/input_block.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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

ConsoleWindow& QProcessRunner::Console() {
    if (!console_)
        console_ = std::make_unique<ConsoleWindow>();
    return *console_;
}

RunResult QProcessRunner::Run(const Command& command) {
    ConsoleWindow& console = Console();
    const QString program = QString::fromStdString(command.Program());
    console.Begin(program, QString::fromStdString(command.PosixCommandLine()));
    const InputBlock block(console);

    QProcess process;
    process.setProgram(program);
    process.setArguments(ArgumentsOf(command));
    process.setProcessEnvironment(ToolEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [&] { console.AppendOutput(process.readAllStandardOutput()); });
    QObject::connect(&console, &ConsoleWindow::closed, &process, &QProcess::kill);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        const QString reason = process.errorString();
        console.AppendLine(reason);
        return RunResult::CouldNotStart(reason.toStdString());
    }
    if (process.state() == QProcess::Running)
        loop.exec();
    if (process.state() != QProcess::NotRunning) { // the program is quitting under us
        process.kill();
        process.waitForFinished(-1);
    }
    console.AppendOutput(process.readAllStandardOutput());

    if (process.exitStatus() == QProcess::CrashExit) {
        const QString reason = process.errorString();
        console.AppendLine(reason);
        return RunResult::EndedAbnormally(reason.toStdString());
    }
    return RunResult::Exited(process.exitCode());
}

} // namespace trevanic::qt
