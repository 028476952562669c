// SPDX-License-Identifier: MIT
#include "cli/exit_codes.h"

#include <array>

namespace trevanic::cli {

namespace {

// The entries run in ascending number order (0 to 13, then 130), the order ExitCodeTable promises
// and HelpText prints, so a new code goes where its number falls.
constexpr std::array kTable{
    ExitCodeLine{kWritten, "written (and read back equal with --verify)"},
    ExitCodeLine{kOtherFailure, "failed for another reason"},
    ExitCodeLine{kUsage, "usage: unknown command, option, board or a value missing"},
    ExitCodeLine{kFileProblem, "file problem: missing, empty, unreadable, not for this board"},
    ExitCodeLine{kToolMissing, "tool missing or not startable"},
    ExitCodeLine{kPortNotFound, "port not found"},
    ExitCodeLine{kPermissionDenied, "permission denied on the port"},
    ExitCodeLine{kPortBusy, "port busy"},
    ExitCodeLine{kBoardNotAnswering, "board not answering"},
    ExitCodeLine{kWrongBoard, "wrong board or chip"},
    ExitCodeLine{kReadBackDiffers, "read-back differs from the file"},
    ExitCodeLine{kToolCrashed, "tool crashed"},
    ExitCodeLine{kExpectedTextNotSeen, "expected text not seen (monitor)"},
    ExitCodeLine{kDeviceFailed, "a device failed (station)"},
    ExitCodeLine{kCancelled, "cancelled (Ctrl+C, SIGTERM, a closed console)"},
};

} // namespace

// Returns a view over the namespace-level constexpr array, so the span stays valid for the whole
// program and nothing is copied.
std::span<const ExitCodeLine> ExitCodeTable() {
    return kTable;
}

// Several causes share one group code: NotHexFile, HexOutOfRange, EmptyFile and
// BeyondApplicationArea all give 3, so a script tells the group but not which file fault it was.
ExitCode ExitCodeOf(Cause cause) {
    switch (cause) {
    case Cause::NotHexFile:
    case Cause::HexOutOfRange:
    case Cause::FirmwareVanished:
    case Cause::BeyondApplicationArea:
    case Cause::EspEmptyFile:
    case Cause::EmptyFile:
        return kFileProblem;
    case Cause::ToolCouldNotStart:
    case Cause::PyserialMissing:
    case Cause::UploadPyMissing:
    case Cause::UploadPyHelpersMissing:
        return kToolMissing;
    case Cause::PortNotFound:
        return kPortNotFound;
    case Cause::PermissionDenied:
        return kPermissionDenied;
    case Cause::PortBusy:
        return kPortBusy;
    case Cause::BoardNotAnswering:
    case Cause::EspNoSerialData:
    case Cause::EspWrongBootMode:
    case Cause::EspNoSyncReply:
    case Cause::EspStoppedResponding:
        return kBoardNotAnswering;
    case Cause::WrongSignature:
    case Cause::EspWrongChip:
        return kWrongBoard;
    case Cause::VerifyMismatch:
        return kReadBackDiffers;
    case Cause::ToolCrashed:
        return kToolCrashed;
    case Cause::UnknownBoard:
        return kUsage;
    // A partially written program counts as a cancel and yields 130, the same code as Ctrl+C.
    case Cause::PartialProgram:
        return kCancelled;
    // It maps to 0 so that, carried beside a good write, this cause does not turn the run into a
    // failure.
    case Cause::NotReadBack: // what a written board's verdict says beside it
        return kWritten;
    // These two causes break out of the switch and get 1 below, as does any value no case names.
    case Cause::ReadBackIncomplete:
    case Cause::EspToolError:
        break;
    }
    // Reached only by ReadBackIncomplete, EspToolError and a value outside the listed enumerators.
    return kOtherFailure;
}

// Only the blocking kinds give a nonzero code; Advice, and any unnamed value, falls through to 0.
ExitCode ExitCodeOf(FindingKind blocking) {
    switch (blocking) {
    case FindingKind::FileUnusable:
    case FindingKind::FileNotForBoard:
        return kFileProblem;
    case FindingKind::ToolMissing:
        return kToolMissing;
    // PortMissing shares code 5 with Cause::PortNotFound, and both CauseId overloads give
    // "port-not-found", so a script sees the same code and id whether the check or the tool found
    // the port missing.
    case FindingKind::PortMissing:
        return kPortNotFound;
    case FindingKind::Advice:
        break;
    }
    return kWritten;
}

// The ids are not derived from the enumerator names: VerifyMismatch gives "read-back-differs",
// ToolCouldNotStart "tool-not-startable", FirmwareVanished "file-vanished"; scripts match on these
// strings.
std::string_view CauseId(Cause cause) {
    switch (cause) {
    case Cause::PortNotFound:
        return "port-not-found";
    case Cause::PermissionDenied:
        return "permission-denied";
    case Cause::PortBusy:
        return "port-busy";
    case Cause::BoardNotAnswering:
        return "board-not-answering";
    case Cause::WrongSignature:
        return "wrong-signature";
    case Cause::NotHexFile:
        return "not-hex-file";
    case Cause::HexOutOfRange:
        return "hex-out-of-range";
    case Cause::VerifyMismatch:
        return "read-back-differs";
    case Cause::EspWrongBootMode:
        return "esp-wrong-boot-mode";
    case Cause::EspNoSerialData:
        return "esp-no-serial-data";
    case Cause::EspWrongChip:
        return "esp-wrong-chip";
    case Cause::PyserialMissing:
        return "pyserial-missing";
    case Cause::UploadPyMissing:
        return "upload-py-missing";
    case Cause::ToolCrashed:
        return "tool-crashed";
    case Cause::ToolCouldNotStart:
        return "tool-not-startable";
    case Cause::FirmwareVanished:
        return "file-vanished";
    case Cause::ReadBackIncomplete:
        return "read-back-incomplete";
    case Cause::UnknownBoard:
        return "unknown-board";
    case Cause::EspNoSyncReply:
        return "esp-no-sync-reply";
    case Cause::EspStoppedResponding:
        return "esp-stopped-responding";
    case Cause::EspEmptyFile:
        return "esp-empty-file";
    case Cause::EspToolError:
        return "esptool-error";
    case Cause::UploadPyHelpersMissing:
        return "upload-py-helpers-missing";
    case Cause::BeyondApplicationArea:
        return "beyond-application-area";
    case Cause::NotReadBack:
        return "not-read-back";
    case Cause::EmptyFile:
        return "file-empty";
    case Cause::PartialProgram:
        return "partial-program";
    }
    // Only for a value no case names, such as an integer cast to Cause.
    return "unknown";
}

// Advice and any unnamed kind give "advice", matching the 0 that ExitCodeOf gives them.
std::string_view CauseId(FindingKind blocking) {
    switch (blocking) {
    case FindingKind::FileUnusable:
        return "file-unusable";
    case FindingKind::FileNotForBoard:
        return "file-not-for-board";
    case FindingKind::ToolMissing:
        return "tool-missing";
    case FindingKind::PortMissing:
        return "port-not-found";
    case FindingKind::Advice:
        break;
    }
    return "advice";
}

} // namespace trevanic::cli
