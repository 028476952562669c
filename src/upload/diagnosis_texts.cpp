// SPDX-License-Identifier: MIT
#include "upload/diagnosis_texts.h"

#include "upload/windows_status.h"

namespace trevanic {

namespace {

constexpr std::string_view kPickPort = "Check the cable and pick the board's port.";
constexpr std::string_view kCloseOtherProgram =
    "Close the serial monitor or other program using it, then try again.";
constexpr std::string_view kHoldBoot = "hold the BOOT button while the upload starts.";
constexpr std::string_view kReplaceTool =
    "Try again; if it happens again, replace the tool in the tools folder.";

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string OnPort(const DiagnosisContext& context) {
    return context.port.empty() ? std::string() : " on " + context.port;
}

// A runner's reason as the end of a sentence of ours: no trailing dot or line break.
std::string_view Trimmed(std::string_view reason) {
    while (!reason.empty() && std::string_view(" .\r\n\t").find(reason.back()) != std::string_view::npos)
        reason.remove_suffix(1);
    return reason;
}

std::string SentenceWithReason(std::string_view sentence, std::string_view reason) {
    reason = Trimmed(reason);
    const bool endsSentence = !reason.empty() && (reason.back() == '!' || reason.back() == '?');
    return std::string(sentence) + (reason.empty() ? "" : ": " + std::string(reason)) +
           (endsSentence ? "" : ".");
}

// The chip name after `marker` in esptool's "This chip is ESP8266, not ESP32." line.
std::string_view ChipNameAfter(std::string_view line, std::string_view marker) {
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return {};
    line.remove_prefix(at + marker.size());
    return line.substr(0, line.find_first_of(" ,.?"));
}

Diagnosis PortNotFound(const DiagnosisContext& context) {
    std::string what =
        context.port.empty() ? "No port was chosen." : "The port " + context.port + " does not exist.";
    const std::vector<std::string> ports =
        context.existingPorts ? context.existingPorts() : std::vector<std::string>{};
    std::string next =
        ports.empty() ? "No serial port is connected. " : "Ports found now: " + Joined(ports) + ". ";
    return {Cause::PortNotFound, std::move(what), next + std::string(kPickPort)};
}

Diagnosis PermissionDenied(const DiagnosisContext& context) {
    if (context.platform == Platform::Windows)
        return {Cause::PermissionDenied, "Windows refused access to " + context.port + ".",
                "Another program holds it: close that program and try again."};
    const std::string user = context.userName.empty() ? "$USER" : context.userName;
    return {Cause::PermissionDenied, "You are not allowed to open " + context.port + ".",
            "Run this once, then log out and in again: sudo usermod -aG dialout " + user};
}

Diagnosis PortBusy(const DiagnosisContext& context) {
    std::string what = context.port + " is used by another program.";
    const std::string holder =
        context.platform == Platform::Posix && context.portHolder ? context.portHolder() : std::string();
    if (!holder.empty())
        what = context.port + " is in use by " + holder + ".";
    return {Cause::PortBusy, std::move(what), std::string(kCloseOtherProgram)};
}

Diagnosis WrongChip(std::string_view line) {
    const std::string_view found = ChipNameAfter(line, "This chip is ");
    const std::string_view wanted = ChipNameAfter(line, " not ");
    if (found.empty() || wanted.empty())
        return {Cause::EspWrongChip, "The board's chip is not the one this board type needs.",
                "Pick the other board in the board list."};
    return {Cause::EspWrongChip,
            "The board has an " + std::string(found) + ", not an " + std::string(wanted) + ".",
            "Pick the board with an " + std::string(found) + " in the board list."};
}

Diagnosis PyserialMissing(const DiagnosisContext& context) {
    std::string next =
        context.platform == Platform::Posix
            ? "Install it with: sudo apt install python3-serial"
            : "Put the pyserial folder of the ESP8266 Arduino core beside upload.py in the tools folder.";
    return {Cause::PyserialMissing, "Python's serial module (pyserial) is missing.", std::move(next)};
}

Diagnosis UploadPyHelpersMissing(const DiagnosisContext& context) {
    std::string next =
        context.platform == Platform::Posix
            ? "Put the esptool folder of the ESP8266 Arduino core beside upload.py (tools/esptool/, holding "
              "esptool.py and the esptool package) and install pyserial: sudo apt install python3-serial"
            : "Put the esptool and pyserial folders from the tools folder of the ESP8266 Arduino core "
              "beside upload.py in the tools folder.";
    return {Cause::UploadPyHelpersMissing,
            "upload.py cannot load esptool or pyserial: they are not beside it.", std::move(next)};
}

// The message of esptool's "A fatal error occurred: ..." or of upload.py's "esptool.util.FatalError: ...".
std::string_view FatalMessage(std::string_view line) {
    for (const std::string_view marker : {"A fatal error occurred: ", "FatalError: "}) {
        if (const std::size_t at = line.find(marker); at != std::string_view::npos)
            return Trimmed(line.substr(at + marker.size()));
    }
    return Trimmed(line);
}

} // namespace

Diagnosis ExplainOutputCause(Cause cause, const DiagnosisContext& context, std::string_view line) {
    switch (cause) {
    case Cause::PortNotFound:
        return PortNotFound(context);
    case Cause::PermissionDenied:
        return PermissionDenied(context);
    case Cause::PortBusy:
        return PortBusy(context);
    case Cause::BoardNotAnswering:
        return {cause, "The board" + OnPort(context) + " does not answer.",
                "Check the port and the board, then press the board's reset button. Old Nano bootloaders "
                "(\"ATmega328P (Old Bootloader)\") need 57600 baud."};
    case Cause::WrongSignature:
        return {cause, "The chip on the board does not identify as an ATmega328P.",
                "Pick the board that is really connected, or check its wiring."};
    case Cause::NotHexFile:
        return {cause, "The firmware file is not a valid Intel HEX file.",
                "Choose the .hex file your build made for this board."};
    case Cause::HexOutOfRange:
        return {cause, "The firmware does not fit in the ATmega328P's flash.",
                "Choose a file built for this board, or make the program smaller."};
    case Cause::VerifyMismatch:
        return {cause, "The data read back from the board differs from the file.",
                "Upload again; if it differs again, the board may be faulty."};
    case Cause::EspWrongBootMode:
        return {cause, "The board did not enter download mode.", "Press and " + std::string(kHoldBoot)};
    case Cause::EspNoSerialData:
        return {cause, "The board" + OnPort(context) + " sent nothing back.",
                "Check the port and cable, then " + std::string(kHoldBoot)};
    case Cause::EspWrongChip:
        return WrongChip(line);
    case Cause::EspNoSyncReply:
        return {cause, "The board" + OnPort(context) + " is in download mode, but its answers do not arrive.",
                "Check the cable and the USB adapter (its receive line), then try again."};
    case Cause::EspStoppedResponding:
        return {cause, "The board" + OnPort(context) + " stopped answering in the middle of the write.",
                "Check the USB cable and the board's power supply, then upload again."};
    case Cause::EspEmptyFile:
        return {cause, "The firmware file is empty: nothing was written to the board.",
                "Choose the firmware file your build made for this board."};
    case Cause::EspToolError:
        return {cause, SentenceWithReason("esptool stopped", FatalMessage(line)),
                "Check the board, the port and the file, then try again."};
    case Cause::UploadPyHelpersMissing:
        return UploadPyHelpersMissing(context);
    case Cause::PyserialMissing:
        return PyserialMissing(context);
    case Cause::UploadPyMissing:
        return {cause, "upload.py is missing from the tools folder.",
                "Copy upload.py of the ESP8266 Arduino core into the tools folder."};
    case Cause::ToolCrashed:
        return ExplainAbnormalEnd({});
    case Cause::ToolCouldNotStart:
        return ExplainCouldNotStart({});
    }
    return ExplainAbnormalEnd({});
}

Diagnosis ExplainCouldNotStart(std::string_view reason) {
    return {Cause::ToolCouldNotStart, SentenceWithReason("The flashing tool could not start", reason),
            "Check that the tool is in the tools folder and may be run."};
}

Diagnosis ExplainAbnormalEnd(std::string_view reason) {
    return {Cause::ToolCrashed, SentenceWithReason("The flashing tool ended abnormally", reason),
            std::string(kReplaceTool)};
}

Diagnosis ExplainWindowsErrorStatus(std::int32_t exitStatus) {
    return {Cause::ToolCrashed,
            "The flashing tool crashed with status " + WindowsStatusText(exitStatus) + ".",
            std::string(kReplaceTool)};
}

} // namespace trevanic
