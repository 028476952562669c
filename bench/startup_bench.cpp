// SPDX-License-Identifier: MIT
// Start-up: from just before the process starts to its window's first paint, which it reports.
#include "benchmarks.h"
#include "run_to_end.h"

#include <cctype>

namespace trevanic::bench {

namespace {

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

} // namespace

// Trevanic against a bare window (the target) and against a window with one line of text (for the
// record: what loading a font alone costs).
Rows StartUp(int runs, const char* platform, const std::string& label) {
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

} // namespace trevanic::bench
