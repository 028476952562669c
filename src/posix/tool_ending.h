// SPDX-License-Identifier: MIT
#pragma once

#include "upload/process_runner.h"

namespace trevanic::posix {

// How a tool's end reaches the program, for both POSIX runners: a run that was cancelled and did
// not end cleanly is a cancel; one ended by a signal crashed, named by that signal.
RunResult EndingOfTool(bool cancelled, bool endedBySignal, int exitCodeOrSignal);

} // namespace trevanic::posix
