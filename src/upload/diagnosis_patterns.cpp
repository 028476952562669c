// SPDX-License-Identifier: MIT
#include "upload/diagnosis_patterns.h"

namespace trevanic {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// How avrdude 6.x and 7.x and pyserial start the line of a port that would not open.
constexpr std::string_view kPortOpenFailures[] = {"cannot open port", "can't open device",
                                                  "could not open port", "Could not exclusively lock port"};

// Why the port would not open; the first that matches counts.
constexpr struct {
    Cause cause;
    std::string_view text;
} kPortOpenReasons[] = {
    {Cause::PortBusy, "Device or resource busy"},
    {Cause::PortBusy, "[Errno 16]"},
    {Cause::PortBusy, "exclusively lock"},
    // Windows refuses a COM port that another program has open.
    {Cause::PortBusy, "Access is denied"},
    {Cause::PermissionDenied, "Permission denied"},
    {Cause::PermissionDenied, "[Errno 13]"},
    {Cause::PortNotFound, "No such file or directory"},
    {Cause::PortNotFound, "[Errno 2]"},
    {Cause::PortNotFound, "cannot find the file specified"},
    {Cause::PortNotFound, "FileNotFoundError"},
};

enum class Tools { Avrdude, Esp };

enum class Match { Part, WholeLine };

// A line names the cause when it holds `text` and `alsoText` (or is `text`, for a whole-line row);
// the first row that matches counts.
constexpr struct {
    Cause cause;
    Tools tools;
    std::string_view text;
    std::string_view alsoText = {};
    Match match = Match::Part;
} kLinePatterns[] = {
    {Cause::BoardNotAnswering, Tools::Avrdude, "not in sync"},
    {Cause::BoardNotAnswering, Tools::Avrdude, "programmer is not responding"},
    {Cause::WrongSignature, Tools::Avrdude, "Expected signature for"},
    {Cause::WrongSignature, Tools::Avrdude, "expected signature for"}, // avrdude 7
    {Cause::WrongSignature, Tools::Avrdude, "Invalid device signature"},
    {Cause::HexOutOfRange, Tools::Avrdude, "ihex2b()", "out of range"},
    {Cause::NotHexFile, Tools::Avrdude, "no valid record found in Intel Hex file"},
    {Cause::NotHexFile, Tools::Avrdude, "ihex2b()", "checksum"},
    {Cause::VerifyMismatch, Tools::Avrdude, "verification error"},
    {Cause::VerifyMismatch, Tools::Avrdude, "verification mismatch"}, // avrdude 7.1
    // "can't open input file" (6.x), "cannot open input file" (7.x): the firmware, not the port.
    {Cause::FirmwareVanished, Tools::Avrdude, "open input file"},
    {Cause::UploadPyMissing, Tools::Esp, "can't open file", "upload.py"},
    {Cause::PyserialMissing, Tools::Esp, "No module named 'serial"},
    {Cause::EspWrongBootMode, Tools::Esp, "Wrong boot mode detected"},
    {Cause::EspNoSerialData, Tools::Esp, "No serial data received"},
    // The chip stayed silent in the same way, only the wording differs.
    {Cause::EspNoSerialData, Tools::Esp, "Timed out waiting for packet header"},
    {Cause::EspWrongChip, Tools::Esp, "This chip is ", " not ESP"},
    {Cause::EspWrongChip, Tools::Esp, "Wrong --chip argument"},
    {Cause::VerifyMismatch, Tools::Esp, "does not match data in flash"},
    // esptool's argument check opens the file: "argument <address> <filename>: [Errno 2] ...".
    {Cause::FirmwareVanished, Tools::Esp, "<filename>: [Errno"},
    {Cause::EspNoSyncReply, Tools::Esp, "Download mode successfully detected", "no sync reply"},
    {Cause::EspStoppedResponding, Tools::Esp, "The chip stopped responding"},
    // Through upload.py a board that stops answering mid-write ends esptool's packet reader, and
    // the traceback's last line is only this.
    {Cause::EspStoppedResponding, Tools::Esp, "StopIteration", {}, Match::WholeLine},
    {Cause::EspEmptyFile, Tools::Esp, "WARNING: File ", " is empty"},
    {Cause::UploadPyHelpersMissing, Tools::Esp, "pyserial or esptool directories not found"},
    // Any other error esptool stops on: as esptool words it, or as upload.py's traceback ends.
    {Cause::EspToolError, Tools::Esp, "A fatal error occurred: "},
    {Cause::EspToolError, Tools::Esp, "esptool.util.FatalError: "},
};

std::string_view WithoutTrailingSpace(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

template <typename Pattern> bool Matches(const Pattern& pattern, std::string_view line) {
    if (pattern.match == Match::WholeLine)
        return WithoutTrailingSpace(line) == pattern.text;
    return Contains(line, pattern.text) && Contains(line, pattern.alsoText);
}

bool Serves(Tools tools, ToolKind tool) {
    return (tools == Tools::Avrdude) == (tool == ToolKind::Avrdude);
}

std::optional<Cause> PortOpenCause(std::string_view line) {
    bool portFailed = false;
    for (const auto failure : kPortOpenFailures)
        portFailed = portFailed || Contains(line, failure);
    if (!portFailed)
        return std::nullopt;
    for (const auto& reason : kPortOpenReasons) {
        if (Contains(line, reason.text))
            return reason.cause;
    }
    return std::nullopt;
}

} // namespace

std::optional<Cause> CauseOfLine(ToolKind tool, std::string_view line) {
    if (const auto cause = PortOpenCause(line))
        return cause;
    // esptool names the port that would not open and gives the reason on the next line.
    if (Contains(line, "the port is busy or doesn't exist"))
        return std::nullopt;
    for (const auto& pattern : kLinePatterns) {
        if (Serves(pattern.tools, tool) && Matches(pattern, line))
            return pattern.cause;
    }
    return std::nullopt;
}

} // namespace trevanic
