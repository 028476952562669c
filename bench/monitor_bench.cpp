// SPDX-License-Identifier: MIT
// The board's output after the upload, through the real window: how soon after the tool's exit the
// port is open (a pseudo-terminal stands for the board, its master sees the monitor's flush as
// the port opens), and a board that streams at 115200 baud for a while: every line kept in the
// console in order and the last one there, the window's largest stall, the memory growth.
#include "benchmarks.h"
#include "upload_session.h"

#include <QSettings>
#include <QSocketNotifier>

#include <atomic>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace trevanic::bench {

namespace {

// 115200 baud 8N1: ten bits a byte.
constexpr int kBytesPerSecond = 11520;

// A pseudo-terminal standing for the board's port, with a link for the port box; the slave stays
// open here so that the monitor's close never hangs the master up.
class BoardPort {
public:
    explicit BoardPort(const QString& link) : link_(link) {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            Fail("openpty failed");
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        cfsetspeed(&raw, B115200);
        tcsetattr(slave_, TCSANOW, &raw);
        int packetMode = 1;
        ioctl(master_, TIOCPKT, &packetMode);
        QFile::remove(link);
        if (!QFile::link(QString::fromLocal8Bit(name), link))
            Fail("cannot link the pseudo-terminal");
    }
    ~BoardPort() {
        close(master_);
        close(slave_);
        QFile::remove(link_);
    }
    int Master() const { return master_; }

private:
    QString link_;
    int master_ = -1;
    int slave_ = -1;
};

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    return 0;
}

void RememberMonitorOn() {
    QSettings settings("Trevanic", "Trevanic");
    settings.setValue("Properties/Monitor", "1");
    settings.setValue("Properties/MonitorBaud", "115200");
    settings.setValue("Properties/Expect", "");
    settings.sync();
}

// "line 000042 " and letters up to 48 bytes with the line end: the number shows a lost line.
std::string StreamLine(int number) {
    char head[16];
    std::snprintf(head, sizeof head, "line %06d ", number);
    std::string line = head;
    line.resize(46, 'x');
    return line + "\r\n";
}

} // namespace

Rows MonitorOpening(const QString& root, int runs) {
    RememberMonitorOn();
    const QString application = MakeApplicationFolder(root, "monitor", WRITTEN_TOOL);
    const QString file = root + "/firmware/monitor.hex";
    WriteRandomHex(file, 1024);
    const QString stamp = root + "/exit-stamp";
    qputenv("BENCH_EXIT_STAMP", QFile::encodeName(stamp));
    BoardPort board(root + "/ttyBOARD");
    e2e::Program program(application);
    PrepareUpload(program, (root + "/ttyBOARD").toStdString(), file);

    std::int64_t openedNs = 0;
    QSocketNotifier notifier(board.Master(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = read(board.Master(), buffer, sizeof buffer);
        // Packet mode: the first byte tells a flush of the port's input, as the monitor opens it.
        if (got > 0 && buffer[0] != TIOCPKT_DATA && (buffer[0] & TIOCPKT_FLUSHREAD))
            openedNs = MonotonicNs();
    });
    std::vector<double> delays;
    for (int run = 0; run < runs; ++run) {
        openedNs = 0;
        QFile::remove(stamp);
        ClickUpload(program);
        if (!WaitUntilIdle(program) || !RunEventsUntil([&] { return openedNs != 0; }, 5s))
            Fail("the monitor did not open the port after the upload");
        std::ifstream exitStamp(QFile::encodeName(stamp).toStdString());
        std::int64_t exitedNs = 0;
        if (!(exitStamp >> exitedNs))
            Fail("the stand-in tool left no exit stamp");
        delays.push_back(static_cast<double>(openedNs - exitedNs) / 1e6);
    }
    qunsetenv("BENCH_EXIT_STAMP");
    Note("tool exit to port open: " + Samples(delays, 1) + "ms");
    const double median = Median(delays);
    return {{"monitor: tool's exit to the board's port open (median of " + std::to_string(runs) + ")",
             Fixed(median, 1) + " ms", "< 100 ms", median < 100}};
}

Rows MonitorStream(const QString& root, int seconds) {
    RememberMonitorOn();
    const QString application = MakeApplicationFolder(root, "stream", WRITTEN_TOOL);
    const QString file = root + "/firmware/stream.hex";
    WriteRandomHex(file, 1024);
    BoardPort board(root + "/ttySTREAM");
    e2e::Program program(application);
    PrepareUpload(program, (root + "/ttySTREAM").toStdString(), file);
    ClickUpload(program);
    if (!WaitUntilIdle(program) ||
        !RunEventsUntil([&] { return program.Window().Presenter().IsMonitoring(); }, 5s))
        Fail("the monitor did not start");
    RunEventsUntil([] { return false; }, 200ms);
    const double restKb = StatusKb("VmRSS");

    // The board: lines at the line's own pace, written from a thread of their own.
    const int lineCount = seconds * kBytesPerSecond / 48;
    std::atomic<bool> written{false};
    std::thread boardThread([&] {
        const auto start = Clock::now();
        for (int number = 0; number < lineCount; ++number) {
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(1000000LL * 48 * number / kBytesPerSecond));
            const std::string line = StreamLine(number);
            if (write(board.Master(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                break;
        }
        written = true;
    });
    std::vector<Clock::time_point> ticks;
    double peakKb = restKb;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back(Clock::now());
        peakKb = std::max(peakKb, StatusKb("VmRSS"));
    });
    // The master's own reads (the monitor's flush) are drained so the pseudo-terminal never fills.
    QSocketNotifier drain(board.Master(), QSocketNotifier::Read);
    QObject::connect(&drain, &QSocketNotifier::activated, [&] {
        char buffer[512];
        [[maybe_unused]] const ssize_t got = read(board.Master(), buffer, sizeof buffer);
    });
    timer.start();
    const QString last = QString::fromStdString(StreamLine(lineCount - 1)).trimmed();
    RunEventsUntil([&] { return written.load() && program.Console().LogText().contains(last); },
                   std::chrono::seconds(seconds + 10), 50ms);
    timer.stop();
    boardThread.join();

    double gapMs = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        gapMs = std::max(gapMs, Milliseconds(ticks[i] - ticks[i - 1]));
    // Every line the console still holds follows the one before it, up to the last one sent.
    int expected = -1;
    int kept = 0;
    bool inOrder = true;
    for (const QString& line : program.Console().LogText().split('\n')) {
        if (!line.startsWith("line "))
            continue;
        const int number = line.mid(5, 6).toInt();
        if (expected >= 0 && number != expected)
            inOrder = false;
        expected = number + 1;
        ++kept;
    }
    const bool complete = inOrder && expected == lineCount;
    const double growthMb = (peakKb - restKb) / 1024;
    Note("stream: " + std::to_string(lineCount) + " lines sent, " + std::to_string(kept) +
         " kept by the console, last " + std::to_string(expected - 1) + (inOrder ? ", in order" : ", GAPS") +
         ", rest " + Fixed(restKb / 1024, 1) + " MB, peak " + Fixed(peakKb / 1024, 1) + " MB");
    const std::string what = "monitor: " + std::to_string(seconds) + " s at 115200 baud: ";
    return {{what + "lines kept in order up to the last", complete ? "yes" : "no", "no byte lost", complete},
            {what + "largest gap between 10 ms ticks", Fixed(gapMs, 1) + " ms", "< 50 ms", gapMs < 50},
            {what + "memory above rest", Fixed(growthMb, 1) + " MB", "bounded (< 50 MB)", growthMb < 50}};
}

} // namespace trevanic::bench
