// SPDX-License-Identifier: MIT
// Output flood: a tool in avrdude's place writes megabytes as fast as the pipe takes them, through
// the real window, its presenter and its console. A 10 ms timer ticks meanwhile; the largest gap
// between ticks is how long the window stopped answering. Memory is the peak resident size above
// the size at rest.
#include "benchmarks.h"
#include "upload_session.h"

#include <fstream>

namespace trevanic::bench {

namespace {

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

// The upload prepared beforehand, so the measurement holds the run alone.
void RunFlood(e2e::Program& program, const char* shape, int megabytes) {
    qputenv("BENCH_FLOOD_SHAPE", shape);
    qputenv("BENCH_FLOOD_MEGABYTES", QByteArray::number(megabytes));
    ClickUpload(program);
    if (!WaitUntilIdle(program))
        Fail("the flooding tool did not end");
}

} // namespace

Rows Flood(const QString& root, const char* shape, int megabytes, const std::string& label) {
    const QString application = MakeApplicationFolder(root, "flood", FLOOD_TOOL);
    const QString file = root + "/firmware/flood.hex";
    WriteRandomHex(file, 1024);
    e2e::Program program(application);
    PrepareUpload(program, "/dev/ttyFLOOD0", file);
    RunFlood(program, shape, 0); // the console up and drawn once: the program at rest
    PrepareUpload(program, "/dev/ttyFLOOD0", file);
    RunEventsUntil([] { return false; }, 100ms);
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
    RunFlood(program, shape, megabytes);
    const Clock::time_point end = Clock::now();
    timer.stop();
    const double peakKb = std::max(sampledKb, peakReset ? StatusKb("VmHWM") : 0.0);

    ticks.insert(ticks.begin(), start);
    ticks.push_back(end);
    double gapMs = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        gapMs = std::max(gapMs, Milliseconds(ticks[i] - ticks[i - 1]));
    const double growthMb = (peakKb - restKb) / 1024;
    const auto exitStatus = program.Window().Presenter().ExitStatus();
    Note("flood " + label + ": " + Fixed(Milliseconds(end - start), 0) + " ms, " +
         std::to_string(ticks.size() - 2) + " timer ticks, rest " + Fixed(restKb / 1024, 1) + " MB, peak " +
         Fixed(peakKb / 1024, 1) + " MB (" + (peakReset ? "VmHWM and VmRSS samples" : "VmRSS samples only") +
         "), log " + std::to_string(program.Console().LogText().size()) + " characters, status \"" +
         program.Status().text().toStdString() + "\"");

    const std::string name = std::to_string(megabytes) + " MB output, " + label;
    return {{name + ": how the tool ended",
             exitStatus ? "exit " + std::to_string(*exitStatus) + " after " +
                              Fixed(Milliseconds(end - start), 0) + " ms"
                        : "did not exit by itself",
             "exit 0", exitStatus == 0},
            {name + ": largest gap between 10 ms ticks", Fixed(gapMs, 1) + " ms", "<= 100 ms", gapMs <= 100},
            {name + ": memory above rest", Fixed(growthMb, 1) + " MB", "< 50 MB", growthMb < 50}};
}

} // namespace trevanic::bench
