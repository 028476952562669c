// SPDX-License-Identifier: MIT
#pragma once

#include "upload/diagnosis.h"
#include "upload/finding.h"

#include <span>
#include <string_view>

namespace trevanic::cli {

// One code per cause group, so that a script can tell a busy port from a bad file. Scripts depend
// on the numbers: a new cause joins a group or gets a new number, never an old one's.
enum ExitCode : int {
    kWritten = 0,
    kOtherFailure = 1,
    kUsage = 2,
    kFileProblem = 3,
    kToolMissing = 4,
    kPortNotFound = 5,
    kPermissionDenied = 6,
    kPortBusy = 7,
    kBoardNotAnswering = 8,
    kWrongBoard = 9,
    kReadBackDiffers = 10,
    kToolCrashed = 11,
    kExpectedTextNotSeen = 12, // the serial monitor's expect check
    kDeviceFailed = 13,        // the station: one of its boards failed
    kCancelled = 130,
};

struct ExitCodeLine {
    ExitCode code;
    std::string_view words; // fixed: scripts and the manual quote them
};

// Every code in the order of its number.
std::span<const ExitCodeLine> ExitCodeTable();

ExitCode ExitCodeOf(Cause cause);
// The exit code of a run stopped before the board was touched.
ExitCode ExitCodeOf(FindingKind blocking);

// A short stable id for scripts: "board-not-answering".
std::string_view CauseId(Cause cause);
std::string_view CauseId(FindingKind blocking);

} // namespace trevanic::cli
