// SPDX-License-Identifier: MIT
#pragma once

#include "upload/bounded_line.h"
#include "upload/command.h"
#include "upload/process_runner.h"
#include "upload/tool_kind.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

enum class Cause {
    PortNotFound,
    PermissionDenied,
    PortBusy,
    BoardNotAnswering,
    WrongSignature,
    NotHexFile,
    HexOutOfRange,
    VerifyMismatch,
    EspWrongBootMode,
    EspNoSerialData,
    EspWrongChip,
    EspNoSyncReply,
    EspStoppedResponding,
    EspEmptyFile,
    EspToolError,
    UploadPyHelpersMissing,
    PyserialMissing,
    UploadPyMissing,
    ToolCrashed,
    ToolCouldNotStart
};

struct Diagnosis {
    Cause cause;
    std::string what;     // one plain sentence: what went wrong
    std::string nextStep; // one or two plain sentences: what to do now
    bool operator==(const Diagnosis&) const = default;
};

// What the shell can tell about the machine, for the words of a diagnosis.
struct DiagnosisContext {
    Platform platform = Platform::Posix;
    std::string port;     // as used on the command line
    std::string userName; // Linux: for `sudo usermod -aG dialout <user>`
    // Asked only when a failure needs them: looking them up costs time that the start of every
    // run would otherwise pay. Either may be empty.
    std::function<std::vector<std::string>()> existingPorts; // the ports that exist now, to list them
    std::function<std::string()> portHolder; // Linux: e.g. "screen (process 4242)", "" if unknown
};

// Watches one run's output line by line (chunks split anywhere, \r and \n both end a line) and
// names the first cause it recognises as soon as its line arrives. avrdude's first "not in sync"
// is reported while avrdude still retries, so the user can cancel early.
class DiagnosisWatcher {
public:
    DiagnosisWatcher(ToolKind tool, DiagnosisContext context);

    // Set only when a cause is first found.
    std::optional<Diagnosis> Feed(std::string_view chunk);
    // At the end: the cause found in the output, else one from the ending (could not start,
    // crashed, killed). Nothing for a clean exit 0, even after a warning the tool got over.
    std::optional<Diagnosis> Finish(const RunResult& ending);
    // The cause found in the output so far, or after Finish the one it gave.
    const std::optional<Diagnosis>& Found() const { return found_; }

private:
    bool TakeLine();

    ToolKind tool_;
    DiagnosisContext context_;
    BoundedLine line_;
    std::optional<Diagnosis> found_;
};

} // namespace trevanic
