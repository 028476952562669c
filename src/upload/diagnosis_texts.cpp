// SPDX-License-Identifier: MIT
#include "upload/diagnosis_texts.h"

#include "base/trimmed.h"

#include <charconv>
#include <tuple>
#include <utility>

namespace trevanic {

namespace {

// Closing sentences shared by several diagnoses. kPickPort ends the port-not-found advice after
// the list of ports, and kReplaceTool is the whole advice for a crash.
constexpr std::string_view kPickPort = "Check the cable and pick the board's port.";
constexpr std::string_view kCloseOtherProgram =
    "Close the serial monitor or other program using it, then try again.";
// Starts in lower case so that it can finish both "Press and …" and "Check the port and cable,
// then …".
constexpr std::string_view kHoldBoot = "hold the BOOT button while the upload starts.";
constexpr std::string_view kReplaceTool =
    "Try again; if it happens again, replace the tool in the tools folder.";

// Joins the items with ", " and puts nothing before the first one. For example, {"COM3", "COM5"}
// gives "COM3, COM5", and an empty vector gives "".
std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Gives "" when no port is known, so "The board" + OnPort(...) reads "The board does not answer."
// and not "The board on  does not answer.".
std::string OnPort(const DiagnosisContext& context) {
    return context.port.empty() ? std::string() : " on " + context.port;
}

// A runner's reason as the end of a sentence of ours: no trailing dot or line break.
std::string_view WithoutClosingDot(std::string_view reason) {
    // Strips any mix of spaces, dots, CR, LF and tabs from the end. "No such file.\r\n" becomes
    // "No such file", and a reason made only of such characters becomes empty.
    while (!reason.empty() && std::string_view(" .\r\n\t").find(reason.back()) != std::string_view::npos)
        reason.remove_suffix(1);
    return reason;
}

// Builds "The flashing tool could not start" + "Permission denied.\n" into "The flashing tool
// could not start: Permission denied.". An empty reason gives the sentence with just a dot, and a
// reason ending in '!' or '?' keeps that mark with no dot added.
std::string SentenceWithReason(std::string_view sentence, std::string_view reason) {
    reason = WithoutClosingDot(reason);
    const bool endsSentence = !reason.empty() && (reason.back() == '!' || reason.back() == '?');
    return std::string(sentence) + (reason.empty() ? "" : ": " + std::string(reason)) +
           (endsSentence ? "" : ".");
}

// The file named in avrdude's "cannot open input file <path>: <reason>" or esptool's
// "... <filename>: [Errno 2] No such file or directory: '<path>'"; "" when it cannot be told.
std::string FileInLine(std::string_view line) {
    // esptool form. The path lies between the last ": '" and the closing quote, so "...directory:
    // 'fw.bin'" gives "fw.bin". This branch runs only if the line ends with a quote.
    if (const std::size_t quote = line.rfind(": '");
        quote != std::string_view::npos && line.ends_with('\'')) {
        line.remove_prefix(quote + 3);
        line.remove_suffix(1);
        return std::string(line);
    }
    // avrdude form. "cannot open input file blink.hex: No such file or directory" gives
    // "blink.hex". If no ": " follows, rfind returns npos and the rest of the line is taken.
    constexpr std::string_view kInputFile = "input file ";
    const std::size_t at = line.find(kInputFile);
    if (at == std::string_view::npos)
        return {};
    line.remove_prefix(at + kInputFile.size());
    return std::string(line.substr(0, line.rfind(": ")));
}

// The chip name after `marker` in esptool's "This chip is ESP8266, not ESP32." line.
std::string_view ChipNameAfter(std::string_view line, std::string_view marker) {
    // The name ends at the first space, comma, dot or question mark. On "This chip is ESP8266, not
    // ESP32." the marker "This chip is " gives "ESP8266" and " not " gives "ESP32". A missing
    // marker gives "".
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return {};
    line.remove_prefix(at + marker.size());
    return line.substr(0, line.find_first_of(" ,.?"));
}

// existingPorts is called only here, once this cause has been named. If the function is unset, no
// ports are listed and the user is told that none is connected.
Diagnosis PortNotFound(const DiagnosisContext& context) {
    std::string what =
        context.port.empty() ? "No port was chosen." : "The port " + context.port + " does not exist.";
    const std::vector<std::string> ports =
        context.existingPorts ? context.existingPorts() : std::vector<std::string>{};
    std::string next =
        ports.empty() ? "No serial port is connected. " : "Ports found now: " + Joined(ports) + ". ";
    // The next step is the sentence about ports followed by kPickPort, so two sentences in all.
    return {Cause::PortNotFound, std::move(what), next + std::string(kPickPort)};
}

// On Windows the refusal is put down to another program. Elsewhere the user is told to join the
// dialout group. If the user name is unknown, the literal "$USER" is shown, for the shell to
// expand when the command is pasted.
Diagnosis PermissionDenied(const DiagnosisContext& context) {
    if (context.platform == Platform::Windows)
        return {Cause::PermissionDenied, "Windows refused access to " + context.port + ".",
                "Another program holds it: close that program and try again."};
    const std::string user = context.userName.empty() ? "$USER" : context.userName;
    return {Cause::PermissionDenied, "You are not allowed to open " + context.port + ".",
            "Run this once, then log out and in again: sudo usermod -aG dialout " + user};
}

// portHolder is asked only on Posix and only if it is set. A non-empty answer, such as "screen
// (process 4242)", replaces the general sentence with one that names the program.
Diagnosis PortBusy(const DiagnosisContext& context) {
    std::string what = context.port + " is used by another program.";
    const std::string holder =
        context.platform == Platform::Posix && context.portHolder ? context.portHolder() : std::string();
    if (!holder.empty())
        what = context.port + " is in use by " + holder + ".";
    return {Cause::PortBusy, std::move(what), std::string(kCloseOtherProgram)};
}

// Both chip names must be found; if either is missing, the general wording is used. "This chip is
// ESP8266, not ESP32." gives "The board has an ESP8266, not an ESP32." and advises picking the
// ESP8266 board.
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

// avrdude's "attempt 3 of 10"; nothing when the line does not count.
std::pair<int, int> AttemptIn(std::string_view line) {
    // "attempt 3 of 10" gives {3, 10}. Only the first "attempt " in the line is read. Missing
    // digits or a missing " of " give {0, 0}, which RetryCaption and RetrySentence show with no
    // count.
    constexpr std::string_view kAttempt = "attempt ";
    const std::size_t at = line.find(kAttempt);
    if (at == std::string_view::npos)
        return {0, 0};
    int attempt = 0;
    int attempts = 0;
    const char* start = line.data() + at + kAttempt.size();
    const char* end = line.data() + line.size();
    const auto [afterAttempt, error] = std::from_chars(start, end, attempt);
    constexpr std::string_view kOf = " of ";
    if (error != std::errc() ||
        std::string_view(afterAttempt, static_cast<std::size_t>(end - afterAttempt)).substr(0, kOf.size()) !=
            kOf)
        return {0, 0};
    if (std::from_chars(afterAttempt + kOf.size(), end, attempts).ec != std::errc())
        return {0, 0};
    return {attempt, attempts};
}

// The board's command with the old bootloader's speed, for the user to run by hand.
std::string AtOldBootloaderSpeed(const std::string& commandLine) {
    std::string command = commandLine;
    // Only the first "-b115200" is changed, and 8 is its length. A command without that option
    // gives "", so the caller offers no command to run by hand.
    const std::size_t at = command.find("-b115200");
    if (at == std::string::npos)
        return {};
    return command.replace(at, 8, "-b57600");
}

// Another program that has the port open takes the board's answers: the likeliest silent board.
Diagnosis BoardNotAnswering(const DiagnosisContext& context, std::string_view line) {
    // The attempt counts come from the same line, so a provisional warning can show "(3/10)" while
    // the tool still retries.
    Diagnosis diagnosis{Cause::BoardNotAnswering, "The board" + OnPort(context) + " does not answer.", ""};
    std::tie(diagnosis.attempt, diagnosis.attempts) = AttemptIn(line);
    const std::string holder =
        context.platform == Platform::Posix && context.portHolder ? context.portHolder() : std::string();
    // A known holder ends the diagnosis early with the short advice to close that program. The
    // longer advice below is given only when no holder could be named.
    if (!holder.empty()) {
        diagnosis.what = "The board" + OnPort(context) + " does not answer: " + holder +
                         " has the port open too and takes its answers.";
        diagnosis.nextStep = "Close that program, then try again.";
        return diagnosis;
    }
    diagnosis.nextStep = "Check the cable, the port and the board, then press the board's reset button.";
    // The holder lookup above runs only on Posix, so on Windows a program holding the port has to
    // be mentioned as a possibility instead.
    if (context.platform == Platform::Windows)
        diagnosis.nextStep += " If a serial monitor or another program has the port open, close it.";
    const std::string byHand = AtOldBootloaderSpeed(context.commandLine);
    diagnosis.nextStep +=
        " A Nano with the old bootloader (\"ATmega328P (Old Bootloader)\" in the Arduino IDE) talks at "
        "57600 baud, which this board's upload does not use: burn the new bootloader with the Arduino IDE";
    // The command with the changed speed is appended when AtOldBootloaderSpeed could build one;
    // otherwise the sentence ends after the Arduino IDE advice.
    diagnosis.nextStep += byHand.empty() ? "." : ", or flash it by hand with: " + byHand;
    return diagnosis;
}

// On Posix the system package is suggested; on other platforms the folder is copied beside
// upload.py.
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
    // Tries "A fatal error occurred: " first, then "FatalError: ", which also matches
    // "esptool.util.FatalError: ". "A fatal error occurred: Failed to connect." yields "Failed to
    // connect.", which SentenceWithReason turns into "esptool stopped: Failed to connect.". A line
    // with neither marker is used whole, trimmed.
    for (const std::string_view marker : {"A fatal error occurred: ", "FatalError: "}) {
        if (const std::size_t at = line.find(marker); at != std::string_view::npos)
            return Trimmed(line.substr(at + marker.size()));
    }
    return Trimmed(line);
}

} // namespace

// Causes read from the output get words built from the context and the naming line. Causes the
// program finds itself go to their Explain functions with empty arguments, so those words name no
// file, board or reason.
Diagnosis ExplainOutputCause(Cause cause, const DiagnosisContext& context, std::string_view line) {
    switch (cause) {
    case Cause::PortNotFound:
        return PortNotFound(context);
    case Cause::PermissionDenied:
        return PermissionDenied(context);
    case Cause::PortBusy:
        return PortBusy(context);
    case Cause::BoardNotAnswering:
        return BoardNotAnswering(context, line);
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
    // The path from FileInLine stands in as the reason: "...cannot be read): blink.hex.". When no
    // path can be told, the sentence just ends with a dot.
    case Cause::FirmwareVanished:
        return {
            cause,
            SentenceWithReason("The firmware file no longer exists (or cannot be read)", FileInLine(line)),
            "Choose the file again, or build it again, then upload."};
    case Cause::ToolCrashed:
        return ExplainCrash({});
    case Cause::ToolCouldNotStart:
        return ExplainCouldNotStart({});
    case Cause::ReadBackIncomplete:
        return ExplainReadBackIncomplete();
    case Cause::UnknownBoard:
        return ExplainUnknownBoard({});
    case Cause::BeyondApplicationArea:
        return ExplainBeyondApplicationArea({});
    case Cause::NotReadBack:
        return ExplainNotReadBack();
    case Cause::EmptyFile:
        return ExplainEmptyFile({});
    case Cause::PartialProgram:
        return ExplainPartialProgram();
    }
    // Reached only for a value outside the enumerators; the crash wording serves as the fallback.
    return ExplainCrash({});
}

// "No such file" gives "The flashing tool could not start: No such file.", and an empty reason
// gives the sentence alone.
Diagnosis ExplainCouldNotStart(std::string_view reason) {
    return {Cause::ToolCouldNotStart, SentenceWithReason("The flashing tool could not start", reason),
            "Check that the tool is in the tools folder and may be run."};
}

// "signal 11 (Segmentation fault)" gives "The flashing tool crashed with signal 11 (Segmentation
// fault).", and an empty text gives "The flashing tool crashed.".
Diagnosis ExplainCrash(std::string_view what) {
    what = WithoutClosingDot(what);
    return {Cause::ToolCrashed,
            "The flashing tool crashed" + (what.empty() ? std::string() : " with " + std::string(what)) + ".",
            std::string(kReplaceTool)};
}

Diagnosis ExplainReadBackIncomplete() {
    return {Cause::ReadBackIncomplete,
            "The flash was written, but reading it back to compare it with the file did not complete.",
            "The board may be fine: upload again with \"Verify after writing\" on to check it."};
}

// A typed name replaces "The board" entirely, so "Uno2" gives "\"Uno2\" is not one of the boards
// in the list.".
Diagnosis ExplainUnknownBoard(std::string_view typed) {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "\"" + std::string(...).
    std::string what = "The board";
    if (!typed.empty()) {
        what = '"';
        what += typed;
        what += '"';
    }
    what += " is not one of the boards in the list.";
    return {Cause::UnknownBoard, std::move(what), "Choose the board from the list."};
}

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "\"" + std::string(...).
std::string TheFile(std::string_view fileName) {
    // With no name this is just "The file". Otherwise the name is added in quotes after a space.
    std::string text = "The file";
    if (!fileName.empty()) {
        text += " \"";
        text += fileName;
        text += '"';
    }
    return text;
}

// 32256 is 0x7E00 bytes, which covers addresses 0x0000 to 0x7DFF, the same limit that this
// sentence states.
Diagnosis ExplainBeyondApplicationArea(std::string_view fileName) {
    return {Cause::BeyondApplicationArea,
            TheFile(fileName) +
                " holds data past 0x7DFF, in the bootloader's area, which the bootloader does not let be "
                "written: the board cannot hold this file.",
            "Choose a file built for the ATmega328P's application area (at most 32256 bytes)."};
}

Diagnosis ExplainNotReadBack() {
    return {Cause::NotReadBack, "The flash was written but not read back.",
            "To compare it with the file, turn on \"Verify after writing\" in the console window (click the "
            "status label to open it)."};
}

Diagnosis ExplainEmptyFile(std::string_view fileName) {
    return {Cause::EmptyFile, TheFile(fileName) + " is empty: nothing was written.",
            "Choose the file your build made."};
}

Diagnosis ExplainPartialProgram() {
    return {Cause::PartialProgram, "The upload was cancelled: the board may hold part of the program.",
            "A new upload replaces it."};
}

// The count is added only when attempts is above 0. EspWrongBootMode gets "No boot mode" and every
// other cause gets "No reply", so an uncounted boot-mode warning reads just "No boot mode".
std::string RetryCaption(const Diagnosis& diagnosis) {
    const std::string counted = diagnosis.attempts > 0 ? " (" + std::to_string(diagnosis.attempt) + "/" +
                                                             std::to_string(diagnosis.attempts) + ")"
                                                       : std::string();
    switch (diagnosis.cause) {
    case Cause::EspWrongBootMode:
        return "No boot mode" + counted;
    default:
        return "No reply" + counted;
    }
}

// Chooses the wording the same way as RetryCaption, but in full; an uncounted warning ends with no
// parenthesis.
std::string RetrySentence(const Diagnosis& diagnosis) {
    const std::string counted = diagnosis.attempts > 0 ? " (attempt " + std::to_string(diagnosis.attempt) +
                                                             " of " + std::to_string(diagnosis.attempts) + ")"
                                                       : std::string();
    switch (diagnosis.cause) {
    case Cause::EspWrongBootMode:
        return "Connecting: the board is not in download mode" + counted;
    default:
        return "Connecting: the board does not answer" + counted;
    }
}

} // namespace trevanic
