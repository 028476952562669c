// SPDX-License-Identifier: MIT
// Trevanic's benchmarks, printed as one table: start-up against a bare Qt window, a flash through
// the program against avrdude alone, the port box's refresh, a tool that floods the console, the
// progress shown, a cancel, and the time to the first explanation of each failure. `--quick`
// takes fewer samples, for trying the benchmarks themselves out; `--station` runs only the station's.
#include "benchmarks.h"
#include "table.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstring>

using namespace trevanic::bench;

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QTemporaryDir home;
    if (!home.isValid())
        Fail("no temporary folder");
    // Every program here, the start-up ones too, gets an empty configuration.
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);

    // `--station`: the station's rows alone, which need neither a screen nor Qt.
    if (argc > 1 && std::strcmp(argv[1], "--station") == 0) {
        PrintTable(StationBenchmarks(home.path(), 5));
        return 0;
    }

    Rows rows;
    auto add = [&rows](Rows more) {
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
    const QString root = home.path();
    std::fprintf(stderr, "flash overhead...\n");
    add(FlashOverhead(root, quick ? 2 : 5));
    add(EspFlashOverhead(root, quick ? 2 : 5));
    std::fprintf(stderr, "port refresh...\n");
    add(PortRefresh(quick ? 50 : 500));
    std::fprintf(stderr, "output flood...\n");
    add(Flood(root, "lines", 10, "79-character lines"));
    add(Flood(root, "long", 10, "no line breaks"));
    // Past the console's line bound: what it keeps must stay bounded too.
    add(Flood(root, "long", 40, "no line breaks"));
    std::fprintf(stderr, "progress latency...\n");
    add(ProgressLatency(root, quick ? 10 : 50));
    std::fprintf(stderr, "cancel...\n");
    add(Cancel(root, quick ? 2 : 5));
    std::fprintf(stderr, "time to the first explanation...\n");
    add(TimeToExplanation(root, quick ? 1 : 5));
    std::fprintf(stderr, "station...\n");
    add(StationBenchmarks(root, quick ? 1 : 5));
    std::fprintf(stderr, "monitor...\n");
    add(MonitorOpening(root, quick ? 5 : 15));
    add(MonitorStream(root, quick ? 5 : 30));

    std::fprintf(stderr, "\n");
    PrintTable(rows);
    return 0;
}
