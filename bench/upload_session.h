// SPDX-License-Identifier: MIT
// The real window driven through an upload while the event loop runs as the program's own would:
// QTest's waits sleep between rounds of events, which would add to every figure taken here.
#pragma once

#include "bench_support.h"
#include "program_driver.h"
#include "sim_harness.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace trevanic::bench {

using namespace std::chrono_literals;

// Runs the event loop until done() holds or `timeout` has passed, and returns done(). The check
// only looks every `every`; it holds back no other event.
template <typename Done>
bool RunEventsUntil(Done done, std::chrono::milliseconds timeout, std::chrono::milliseconds every = 10ms) {
    if (static_cast<bool>(done()))
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(every);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (static_cast<bool>(done()))
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return static_cast<bool>(done());
}

inline bool IsRunning(e2e::Program& program) {
    return program.Window().Presenter().IsRunning();
}

inline bool WaitUntilIdle(e2e::Program& program, std::chrono::milliseconds timeout = 240s) {
    return RunEventsUntil([&] { return !IsRunning(program); }, timeout);
}

// The click on the upload button: starts an upload, or cancels the one that runs.
inline void ClickUpload(e2e::Program& program) {
    QTest::mouseClick(&program.Get<QPushButton>("Command1"), Qt::LeftButton);
}

// A user's road up to a ready upload on the Uno: the port typed, the board and the file chosen.
inline void PrepareUpload(e2e::Program& program, const std::string& port, const QString& file) {
    program.TypePort(QString::fromStdString(port));
    program.ChooseBoard(0);
    if (!program.ChooseFile(file))
        Fail("the file dialog did not take " + file.toStdString());
}

// The console's "Verify after writing", as the user ticks it; the program keeps it in its settings.
inline void SetVerify(e2e::Program& program, bool on) {
    auto& verify = e2e::Find<QCheckBox>(program.Console(), "Verify");
    if (verify.isChecked() != on)
        verify.click();
}

// An application folder whose tools/avrdude is `tool`, beside Debian's avrdude.conf; without any
// tool when `tool` is empty.
inline QString MakeApplicationFolder(const QString& root, const QString& name, const QString& tool) {
    const QString folder = root + "/" + name;
    QDir().mkpath(folder + "/tools");
    QFile::remove(folder + "/tools/avrdude");
    QFile::remove(folder + "/tools/avrdude.conf");
    if (!tool.isEmpty() && (!e2e::Link(tool, folder + "/tools/avrdude") ||
                            !e2e::Link("/etc/avrdude.conf", folder + "/tools/avrdude.conf")))
        Fail("cannot lay out the tools folder in " + folder.toStdString() + " (is avrdude installed?)");
    return folder;
}

// Random bytes written as Intel HEX; returns the bytes.
inline std::vector<std::uint8_t> WriteRandomHex(const QString& path, std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<std::uint8_t> image(size);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random());
    QDir().mkpath(QFileInfo(path).path());
    fakeuno::harness::writeIntelHex(QFile::encodeName(path).toStdString(), image);
    return image;
}

} // namespace trevanic::bench
