// SPDX-License-Identifier: MIT
#include "posix/tool_ending.h"

#include <cstring>
#include <string>

namespace trevanic::posix {

namespace {

// Gives "signal N", with strsignal's description added in parentheses when the library returns
// one; a null result leaves the bare number.
std::string SignalName(int signal) {
    const char* name = ::strsignal(signal);
    std::string text = "signal " + std::to_string(signal);
    if (name) {
        text += " (";
        text += name;
        text += ')';
    }
    return text;
}

} // namespace

RunResult EndingOfTool(bool cancelled, bool endedBySignal, int exitCodeOrSignal) {
    // A cancelled run that still exited with code 0 falls through to Exited(0); only a signal or a
    // nonzero code turns into a cancel.
    if (cancelled && (endedBySignal || exitCodeOrSignal != 0))
        return RunResult::Cancelled();
    if (endedBySignal)
        return RunResult::CrashedBySignal(exitCodeOrSignal, SignalName(exitCodeOrSignal));
    return RunResult::Exited(exitCodeOrSignal);
}

} // namespace trevanic::posix
