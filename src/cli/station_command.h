// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_arguments.h"
#include "cli/cli_host.h"
#include "files/firmware_file.h"

#include <ostream>

namespace trevanic::cli {

// Where the station looks for its slots when not told otherwise.
inline constexpr const char* kDefaultSlotsFolder = "/dev/serial/by-path";
inline constexpr const char* kDefaultRecordsFolder = "station-records";

// The station until Ctrl+C: a line per finished board and the counters after each on standard
// output (JSON lines with --json), what happens in the slots on standard error. 0 when every
// finished board passed, kDeviceFailed when one failed.
int RunStation(const CliOptions& options, const FirmwareFile& file, CliHost& host, std::ostream& out,
               std::ostream& err);

} // namespace trevanic::cli
