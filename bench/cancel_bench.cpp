// SPDX-License-Identifier: MIT
// Cancel: from the click on Cancel to the tool and every child of it gone and the port free again.
// A stubborn tool ignores the polite request and leaves a child holding the port locked; Debian's
// avrdude writing into the paced simulated Uno shows an ordinary run.
#include "benchmarks.h"
#include "label_watch.h"
#include "process_state.h"
#include "upload_session.h"

#include <pty.h>
#include <signal.h>

namespace trevanic::bench {

namespace {

namespace harness = fakeuno::harness;

struct CancelTimes {
    double freeMs;    // the processes gone and the port free
    double verdictMs; // "Cancelled" painted
};

// Clicks Cancel and runs the window until `free()` holds and the upload has ended; nothing when
// the tool still holds on after 10 s.
template <typename Free> std::optional<CancelTimes> ClickCancel(e2e::Program& program, Free free) {
    const CaptionWatch watch(program.Status());
    const Clock::time_point start = Clock::now();
    ClickUpload(program);
    if (!RunEventsUntil(free, 10s, 1ms))
        return std::nullopt;
    const double freeMs = Milliseconds(Clock::now() - start);
    if (!WaitUntilIdle(program, 10s) || !RunEventsUntil([&] { return watch.FirstPainted("Cancelled"); }, 5s))
        Fail("no \"Cancelled\" after the cancel; the status shows \"" +
             program.Status().text().toStdString() + "\"");
    return CancelTimes{freeMs, Milliseconds(*watch.FirstPainted("Cancelled") - start)};
}

// A pseudo-terminal standing for the board's port; the benchmark keeps its master side.
class PseudoTerminal {
public:
    PseudoTerminal() {
        int follower = -1;
        char name[256] = {};
        if (openpty(&leader_, &follower, name, nullptr, nullptr) != 0)
            Fail("openpty failed");
        close(follower);
        path_ = name;
    }
    ~PseudoTerminal() { close(leader_); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const std::string& Path() const { return path_; }

private:
    int leader_ = -1;
    std::string path_;
};

std::pair<pid_t, pid_t> ReadPids(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> words = file.readAll().simplified().split(' ');
    return words.size() == 2 ? std::pair(words[0].toInt(), words[1].toInt()) : std::pair(0, 0);
}

CancelTimes CancelStubborn(e2e::Program& program, const QString& file, const QString& pidFile) {
    const PseudoTerminal port;
    QFile::remove(pidFile);
    PrepareUpload(program, port.Path(), file);
    ClickUpload(program);
    if (!RunEventsUntil([&] { return ReadPids(pidFile).second > 0 && !PortFree(port.Path()); }, 10s))
        Fail("the stubborn tool did not take the port");
    const auto [tool, child] = ReadPids(pidFile);
    const auto times = ClickCancel(
        program, [&] { return ProcessGone(tool) && ProcessGone(child) && PortFree(port.Path()); });
    if (!times) {
        for (const pid_t pid : {tool, child}) // they must not outlive the benchmark
            kill(pid, SIGKILL);
        Fail("the stubborn tool or its child still held the port 10 s after Cancel");
    }
    return *times;
}

CancelTimes CancelAvrdude(e2e::Program& program, const QString& file) {
    harness::FakeUno uno({"--paced"});
    PrepareUpload(program, uno.port(), file);
    ClickUpload(program);
    if (!RunEventsUntil([&] { return program.Status().text().startsWith("Writing 1"); }, 30s))
        Fail("avrdude did not start writing; the status shows \"" + program.Status().text().toStdString() +
             "\"");
    const pid_t avrdude = ChildRunning("avrdude");
    if (avrdude == 0)
        Fail("no avrdude running");
    const auto times = ClickCancel(program, [&] { return ProcessGone(avrdude) && PortFree(uno.port()); });
    if (!times)
        Fail("avrdude still ran 10 s after Cancel");
    return *times;
}

Rows CancelRows(const std::string& what, const std::vector<CancelTimes>& times) {
    std::vector<double> free, verdict;
    for (const CancelTimes& time : times) {
        free.push_back(time.freeMs);
        verdict.push_back(time.verdictMs);
    }
    Note("cancel, " + what + ", free (ms): " + Samples(free, 1));
    Note("cancel, " + what + ", \"Cancelled\" (ms): " + Samples(verdict, 1));
    const std::string runs = " (median of " + std::to_string(times.size()) + ")";
    return {{"cancel, " + what + ": press to processes gone and port free" + runs,
             Fixed(Median(free), 1) + " ms", "< 2000 ms", Median(free) < 2000},
            {"  the same to \"Cancelled\" painted", Fixed(Median(verdict), 1) + " ms", "", std::nullopt}};
}

} // namespace

Rows Cancel(const QString& root, int runs) {
    const QString file = root + "/firmware/cancel30k.hex";
    WriteRandomHex(file, 30 * 1024);
    Rows rows;

    const QString pidFile = root + "/stubborn-pids";
    qputenv("BENCH_PID_FILE", QFile::encodeName(pidFile));
    e2e::Program stubborn(MakeApplicationFolder(root, "stubborn", STUBBORN_TOOL));
    std::vector<CancelTimes> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(CancelStubborn(stubborn, file, pidFile));
    for (Row& row : CancelRows("tool ignoring SIGTERM with a child, port locked", times))
        rows.push_back(std::move(row));

    e2e::Program avrdude(MakeApplicationFolder(root, "Trevanic", "/usr/bin/avrdude"));
    times.clear();
    for (int run = 0; run < runs; ++run)
        times.push_back(CancelAvrdude(avrdude, file));
    for (Row& row : CancelRows("avrdude writing into the paced Uno", times))
        rows.push_back(std::move(row));
    return rows;
}

} // namespace trevanic::bench
