// SPDX-License-Identifier: MIT
// Port refresh: the focus moves into the port box, whose handler lists the ports again; the call
// of setFocus is timed, with all that the window does with the new list.
#include "benchmarks.h"
#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "program_driver.h"

namespace trevanic::bench {

namespace {

// Builds the real window over fakes, with `count` ports in the inventory, and returns the median
// time of the setFocus call alone.
double PortRefreshMs(int count, int calls) {
    testing::FakeSettingsStore settings;
    testing::FakePortInventory ports;
    testing::FakeFileDialog dialog;
    testing::FakeProcessRunner runner;
    qt::LazyConsole console;
    testing::FakeSystemFacts system;
    testing::FakeToolProbe tools;
    testing::FakeSerialMonitor monitor;
    for (int i = 0; i < count; ++i)
        ports.ports.push_back(
            {"/dev/ttyUSB" + std::to_string(i), "USB-Serial Controller " + std::to_string(i), std::nullopt});
    qt::Form1 form({settings, ports, dialog, runner, console, system, tools, monitor, "/opt/trevanic"});
    form.show();
    if (!QTest::qWaitForWindowActive(&form))
        Fail("the window did not become active");
    auto& portBox = e2e::Find<QComboBox>(form, "Combo1");
    auto& boardBox = e2e::Find<QComboBox>(form, "Combo2");

    std::vector<double> times;
    // The count starts at -10, so the first ten focus moves are warm-up and are not recorded: with
    // calls = 100 there are 110 moves and 100 timings.
    for (int call = -10; call < calls; ++call) {
        // Focus goes elsewhere first so that the timed setFocus is a real focus change. The stray
        // edit text lets the check below see that the box was refilled.
        boardBox.setFocus(Qt::MouseFocusReason);
        portBox.setEditText("left over");
        QCoreApplication::processEvents();
        const Clock::time_point start = Clock::now();
        portBox.setFocus(Qt::MouseFocusReason);
        const double ms = Milliseconds(Clock::now() - start);
        // A refill must clear the typed text and list exactly `count` ports, or the timing would
        // not measure a refill.
        if (!portBox.currentText().isEmpty() || portBox.count() != count)
            Fail("the port box was not refilled on focus");
        QCoreApplication::processEvents(); // its repaint, outside the handler
        if (call >= 0)
            times.push_back(ms);
    }
    return Median(times);
}

} // namespace

// Only the 200-port row has a target and a pass or fail; the 1- and 16-port rows are reported
// without a verdict.
Rows PortRefresh(int calls) {
    Rows rows;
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

} // namespace trevanic::bench
