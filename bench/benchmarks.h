// SPDX-License-Identifier: MIT
// Each benchmark returns its rows of the table. `root` is a temporary folder of the run.
#pragma once

#include "bench_support.h"

#include <QString>

namespace trevanic::bench {

// Trevanic's start-up against a bare Qt window and one with a label, on one Qt platform.
Rows StartUp(int runs, const char* platform, const std::string& label);
// 30 KiB into the paced simulated Uno through the window against avrdude alone.
Rows FlashOverhead(const QString& root, int runs);
// 1 MB into the paced simulated ESP32 through the window against the real esptool alone.
Rows EspFlashOverhead(const QString& root, int runs);
// The port box's refill on focus with 1, 16 and 200 ports.
Rows PortRefresh(int calls);
// A tool writing `megabytes` of output ("lines" or "long") through the window and its console.
Rows Flood(const QString& root, const char* shape, int megabytes, const std::string& label);
// From a '#' written by the tool to the status label painted with the new percent.
Rows ProgressLatency(const QString& root, int hashes);
// From the press of Cancel to the tool and its children gone and the port free again.
Rows Cancel(const QString& root, int runs);
// From the press of Upload to the first explanation in the status tooltip, for each failure.
Rows TimeToExplanation(const QString& root, int runs);
// trevanic-cli station: four paced Unos at once against one, and from a link made to its tool.
Rows StationBenchmarks(const QString& root, int runs);
// The board's output after the upload: from the tool's exit to the port open, and a board
// streaming at 115200 baud for `seconds`.
Rows MonitorOpening(const QString& root, int runs);
Rows MonitorStream(const QString& root, int seconds);

} // namespace trevanic::bench
