// SPDX-License-Identifier: MIT
// Trevanic's benchmarks, printed as one table: a flash through the program against avrdude alone,
// start-up against a bare Qt window, the port box's refresh, and a tool that floods the console.
// `--quick` takes fewer samples, for trying the benchmark itself out.

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "program_driver.h"
#include "sim_harness.h"
#include "upload/command.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trevanic;
using namespace trevanic::e2e;
namespace harness = fakeuno::harness;
using Clock = std::chrono::steady_clock;

namespace {

struct Row {
    std::string benchmark;
    std::string measured;
    std::string target;
    std::optional<bool> met; // none: no target, a figure for the record
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Samples(const std::vector<double>& values, int decimals) {
    std::ostringstream text;
    for (const double value : values)
        text << Fixed(value, decimals) << ' ';
    return text.str();
}

void Note(const std::string& line) {
    std::fprintf(stderr, "  %s\n", line.c_str());
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "trevanic_bench: %s\n", why.c_str());
    std::exit(1);
}

struct Finished {
    int status = -1; // -1 unless it exited
    std::string output;
};

// Starts argv with its output on a pipe, reads that to the end and waits for the exit, as a
// terminal would, without polling.
Finished RunToEnd(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0)
        Fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (error != 0)
        Fail("cannot start " + argv[0] + ": " + std::strerror(error));

    Finished finished;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            finished.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        finished.status = WEXITSTATUS(status);
    return finished;
}

// ---- start-up ----

// From just before the process is started to its window's first paint, which it reports.
double StartupMs(const std::vector<std::string>& argv) {
    const Clock::time_point start = Clock::now();
    const Finished finished = RunToEnd(argv);
    if (finished.status != 0)
        Fail(argv[0] + " failed:\n" + finished.output);
    std::istringstream lines(finished.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && std::all_of(line.begin(), line.end(), ::isdigit))
            return Milliseconds(Clock::time_point(std::chrono::nanoseconds(std::stoll(line))) - start);
    }
    Fail(argv[0] + " did not report its first paint:\n" + finished.output);
}

// Trevanic against a bare window (the target) and against a window with one line of text (for the
// record: what loading a font alone costs), on one Qt platform.
std::vector<Row> StartUp(int runs, const char* platform, const std::string& label) {
    setenv("QT_QPA_PLATFORM", platform, 1);
    const std::vector<std::string> trevanicProgram{STARTUP_TREVANIC};
    const std::vector<std::string> bareProgram{STARTUP_MINIMAL};
    const std::vector<std::string> textProgram{STARTUP_MINIMAL, "--text"};
    for (int warmUp = 0; warmUp < 2; ++warmUp) { // the libraries into the page cache
        StartupMs(trevanicProgram);
        StartupMs(bareProgram);
        StartupMs(textProgram);
    }
    std::vector<double> trevanic, bare, text;
    for (int run = 0; run < runs; ++run) { // taking turns, so a drift in load hits all three
        trevanic.push_back(StartupMs(trevanicProgram));
        bare.push_back(StartupMs(bareProgram));
        text.push_back(StartupMs(textProgram));
    }
    Note("start-up " + label + ", Trevanic (ms): " + Samples(trevanic, 1));
    Note("start-up " + label + ", bare window (ms): " + Samples(bare, 1));
    Note("start-up " + label + ", window with text (ms): " + Samples(text, 1));
    const double ratio = Median(trevanic) / Median(bare);
    const double textRatio = Median(trevanic) / Median(text);
    const std::string name =
        "start-up to first paint, " + label + " (median of " + std::to_string(runs) + ")";
    return {{name,
             Fixed(Median(trevanic), 1) + " ms vs bare Qt window " + Fixed(Median(bare), 1) +
                 " ms: " + Fixed(ratio, 2),
             "<= 1.3", ratio <= 1.3},
            {"  the same against a window with one label",
             Fixed(Median(trevanic), 1) + " ms vs " + Fixed(Median(text), 1) + " ms: " + Fixed(textRatio, 2),
             "", std::nullopt}};
}

// ---- flash overhead ----

class FlashBench {
public:
    explicit FlashBench(const QString& root) : application_(root + "/Trevanic") {
        if (!Link("/usr/bin/avrdude", application_ + "/tools/avrdude") ||
            !Link("/etc/avrdude.conf", application_ + "/tools/avrdude.conf"))
            Fail("cannot lay out the tools folder (is avrdude installed?)");
        std::mt19937 random(30);
        image_.resize(30 * 1024);
        for (auto& byte : image_)
            byte = static_cast<std::uint8_t>(random());
        hexFile_ = root + "/firmware/bench30k.hex";
        QDir().mkpath(root + "/firmware");
        harness::writeIntelHex(hexFile_.toStdString(), image_);
    }

    std::vector<Row> Run(int runs) {
        Program program(application_);
        std::vector<double> trevanic, direct;
        for (int run = 0; run < runs; ++run) { // taking turns, so a drift in load hits both
            if (run % 2) {
                direct.push_back(Direct());
                trevanic.push_back(Through(program));
            } else {
                trevanic.push_back(Through(program));
                direct.push_back(Direct());
            }
        }
        Note("flash 30 KB, Trevanic (s): " + Samples(trevanic, 3));
        Note("flash 30 KB, avrdude alone (s): " + Samples(direct, 3));
        const double ratio = Median(trevanic) / Median(direct);
        return {{"flash 30 KB into the paced Uno (median of " + std::to_string(runs) + ")",
                 Fixed(Median(trevanic), 3) + " s vs avrdude alone " + Fixed(Median(direct), 3) +
                     " s: " + Fixed(ratio, 3),
                 "<= 1.02", ratio <= 1.02}};
    }

private:
    double Through(Program& program) {
        harness::FakeUno uno({"--paced"});
        program.TypePort(QString::fromStdString(uno.port()));
        program.ChooseBoard(0);
        if (!program.ChooseFile(hexFile_))
            Fail("the file dialog did not take " + hexFile_.toStdString());
        const Clock::time_point start = Clock::now();
        program.PressUpload();
        const double seconds = Milliseconds(Clock::now() - start) / 1000;
        if (program.Status().text() != "Upload OK" || uno.flash() != harness::flashWith(image_))
            Fail("the upload through Trevanic failed:\n" + program.Console().toPlainText().toStdString());
        return seconds;
    }

    // The command the program runs for an Uno, started by hand.
    double Direct() {
        harness::FakeUno uno({"--paced"});
        const std::string tools = application_.toStdString() + "/tools/";
        const Clock::time_point start = Clock::now();
        const Finished finished = RunToEnd({tools + "avrdude", "-C" + tools + "avrdude.conf", "-v", "-V",
                                            "-patmega328p", "-carduino", "-P" + uno.port(), "-b115200", "-D",
                                            "-Uflash:w:" + hexFile_.toStdString() + ":i"});
        const double seconds = Milliseconds(Clock::now() - start) / 1000;
        if (finished.status != 0 || uno.flash() != harness::flashWith(image_))
            Fail("avrdude alone failed:\n" + finished.output);
        return seconds;
    }

    QString application_;
    std::vector<std::uint8_t> image_;
    QString hexFile_;
};

// ---- port refresh ----

// The port box's focus handler through the real window, with `count` ports to list.
double PortRefreshMs(int count, int calls) {
    testing::FakeSettingsStore settings;
    testing::FakePortInventory ports;
    testing::FakeFileDialog dialog;
    testing::FakeProcessRunner runner;
    testing::FakeToolProbe tools;
    for (int i = 0; i < count; ++i)
        ports.ports.push_back(
            {"/dev/ttyUSB" + std::to_string(i), "USB-Serial Controller " + std::to_string(i), std::nullopt});
    qt::Form1 form({settings, ports, dialog, runner, tools, "/opt/trevanic"});
    form.show();
    if (!QTest::qWaitForWindowActive(&form))
        Fail("the window did not become active");
    auto& portBox = Find<QComboBox>(form, "Combo1");
    auto& boardBox = Find<QComboBox>(form, "Combo2");

    std::vector<double> times;
    for (int call = -10; call < calls; ++call) {
        boardBox.setFocus(Qt::MouseFocusReason);
        portBox.setEditText("left over");
        QCoreApplication::processEvents();
        const Clock::time_point start = Clock::now();
        portBox.setFocus(Qt::MouseFocusReason);
        const double ms = Milliseconds(Clock::now() - start);
        if (!portBox.currentText().isEmpty() || portBox.count() != count)
            Fail("the port box was not refilled on focus");
        QCoreApplication::processEvents(); // its repaint, outside the handler
        if (call >= 0)
            times.push_back(ms);
    }
    return Median(times);
}

std::vector<Row> PortRefresh(int calls) {
    std::vector<Row> rows;
    for (const int count : {1, 16, 200}) {
        const double ms = PortRefreshMs(count, calls);
        const bool targeted = count == 200;
        rows.push_back({"port box focus, " + std::to_string(count) + " port" + (count > 1 ? "s" : "") +
                            " (median of " + std::to_string(calls) + ")",
                        Fixed(ms, 3) + " ms", targeted ? "< 5 ms" : "",
                        targeted ? std::optional(ms < 5) : std::nullopt});
    }
    return rows;
}

// ---- output flood ----

double StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    return 0;
}

// Starts the peak (VmHWM) afresh at the current size; false where the kernel does not allow it.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

Command FloodCommand(const char* shape, int megabytes) {
    std::vector<Argument> arguments;
    for (const std::string& word : {std::string(FLOOD_TOOL), std::string(shape), std::to_string(megabytes)})
        arguments.push_back({ArgumentPiece{word, false}});
    return Command(std::move(arguments));
}

std::vector<Row> Flood(const char* shape, int megabytes, const std::string& label) {
    qt::QProcessRunner runner;
    runner.Run(FloodCommand(shape, 0)); // the console up and drawn once: the program at rest
    QTest::qWait(100);
    const double restKb = StatusKb("VmRSS");
    const bool peakReset = ResetPeak();

    std::vector<Clock::time_point> ticks;
    double sampledKb = restKb;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back(Clock::now());
        sampledKb = std::max(sampledKb, StatusKb("VmRSS"));
    });
    timer.start();
    const Clock::time_point start = Clock::now();
    const RunResult result = runner.Run(FloodCommand(shape, megabytes));
    const Clock::time_point end = Clock::now();
    timer.stop();
    const double peakKb = std::max(sampledKb, peakReset ? StatusKb("VmHWM") : 0.0);

    ticks.insert(ticks.begin(), start);
    ticks.push_back(end);
    double gapMs = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        gapMs = std::max(gapMs, Milliseconds(ticks[i] - ticks[i - 1]));
    const double growthMb = (peakKb - restKb) / 1024;
    const bool exited = result.ending == RunResult::Ending::Exited;
    Note("flood " + label + ": " + Fixed(Milliseconds(end - start), 0) + " ms, " +
         std::to_string(ticks.size() - 2) + " timer ticks, rest " + Fixed(restKb / 1024, 1) + " MB, peak " +
         Fixed(peakKb / 1024, 1) + " MB (" + (peakReset ? "VmHWM and VmRSS samples" : "VmRSS samples only") +
         "), console " + std::to_string(runner.Console().blockCount()) + " lines");

    const std::string name = std::to_string(megabytes) + " MB output, " + label;
    return {{name + ": how the tool ended",
             exited ? "exit " + std::to_string(result.exitStatus) + " after " +
                          Fixed(Milliseconds(end - start), 0) + " ms"
                    : "did not exit: " + result.reason,
             "exit 0", exited && result.exitStatus == 0},
            {name + ": largest gap between 10 ms ticks", Fixed(gapMs, 1) + " ms", "<= 100 ms", gapMs <= 100},
            {name + ": memory above rest", Fixed(growthMb, 1) + " MB", "< 50 MB", growthMb < 50}};
}

void PrintTable(const std::vector<Row>& rows) {
    const std::vector<std::string> heading{"benchmark", "measured", "target", "met?"};
    std::vector<std::vector<std::string>> cells{heading};
    for (const Row& row : rows)
        cells.push_back({row.benchmark, row.measured, row.target.empty() ? "-" : row.target,
                         row.met ? (*row.met ? "yes" : "NO") : "-"});
    std::vector<std::size_t> widths(heading.size(), 0);
    for (const auto& line : cells)
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    auto print = [&](const std::vector<std::string>& line) {
        std::string text = "|";
        for (std::size_t i = 0; i < line.size(); ++i)
            text += " " + line[i] + std::string(widths[i] - line[i].size(), ' ') + " |";
        std::printf("%s\n", text.c_str());
    };
    print(cells.front());
    std::vector<std::string> rule;
    for (const std::size_t width : widths)
        rule.push_back(std::string(width, '-'));
    print(rule);
    for (std::size_t i = 1; i < cells.size(); ++i)
        print(cells[i]);
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QTemporaryDir home;
    if (!home.isValid())
        Fail("no temporary folder");
    // Every program here, the start-up ones too, gets an empty configuration.
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);

    std::vector<Row> rows;
    auto add = [&rows](std::vector<Row> more) {
        for (Row& row : more)
            rows.push_back(std::move(row));
    };
    std::fprintf(stderr, "start-up...\n");
    const int startupRuns = quick ? 3 : 15;
    if (std::getenv("DISPLAY"))
        add(StartUp(startupRuns, "xcb", "Xvfb"));
    else
        Note("no DISPLAY: start-up on an X server left out (bench/run starts one with xvfb-run)");
    add(StartUp(startupRuns, "offscreen", "offscreen"));

    setenv("QT_QPA_PLATFORM", "offscreen", 1); // the rest needs no screen
    QApplication application(argc, argv);
    QApplication::setApplicationName("Trevanic");
    std::fprintf(stderr, "flash overhead...\n");
    add(FlashBench(home.path()).Run(quick ? 2 : 5));
    std::fprintf(stderr, "port refresh...\n");
    add(PortRefresh(quick ? 50 : 500));
    std::fprintf(stderr, "output flood...\n");
    add(Flood("lines", 10, "79-character lines"));
    add(Flood("long", 10, "no line breaks"));
    // Past the console's line bound: what it keeps must stay bounded too.
    add(Flood("long", 40, "no line breaks"));

    std::fprintf(stderr, "\n");
    PrintTable(rows);
    return 0;
}
