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
    ToolCouldNotStart,
    FirmwareVanished,      // the file was there for the checks and gone when the tool opened it
    ReadBackIncomplete,    // the read-back after writing did not get to compare
    UnknownBoard,          // a board name typed instead of chosen from the list
    BeyondApplicationArea, // the file reaches into the bootloader's area, which is never written
    // What a verdict must still say, although nothing failed:
    NotReadBack,    // written, not compared with the file
    EmptyFile,      // the tool succeeded with nothing to write
    PartialProgram, // cancelled: the board may hold part of the program
};

// A tool that retries reports each failed attempt; what such a line names may still give way to a
// firmer cause, or to success.
enum class Certainty { Provisional, Firm };
Certainty CertaintyOf(Cause cause);

struct Diagnosis {
    Cause cause;
    std::string what;     // one plain sentence: what went wrong
    std::string nextStep; // one or two plain sentences: what to do now
    // A tool that retries: which attempt failed, of how many; 0 when it does not say.
    int attempt = 0;
    int attempts = 0;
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
    std::string commandLine;                 // the board's command, to show a variant of it to run by hand
};

// Watches one run's output line by line (chunks split anywhere, \r and \n both end a line) and
// names the cause as soon as its line arrives. A retry warning such as avrdude's first "not in
// sync" is named while the tool still retries, so the user can cancel early, but it is only
// provisional: a later firm cause replaces it, and a clean exit withdraws it. The first firm cause
// stays.
class DiagnosisWatcher {
public:
    DiagnosisWatcher(ToolKind tool, DiagnosisContext context);

    // Set when the cause changed: first found, or replaced by a firmer one.
    std::optional<Diagnosis> Feed(std::string_view chunk);
    // At the end: the cause found in the output, else one from the ending (could not start,
    // crashed, killed). Nothing for a clean exit 0, even after a warning the tool got over.
    std::optional<Diagnosis> Finish(const RunResult& ending);
    // The cause as it stands now, or after Finish the one it gave.
    const std::optional<Diagnosis>& Found() const { return found_; }
    // Whether a retry warning named during the run was withdrawn by a clean exit.
    bool Withdrawn() const { return withdrawn_; }

private:
    bool TakeLine();

    ToolKind tool_;
    DiagnosisContext context_;
    BoundedLine line_;
    std::optional<Diagnosis> found_;
    bool withdrawn_ = false;
};

} // namespace trevanic
