// SPDX-License-Identifier: MIT
#include "cli/help_text.h"

#include "cli/exit_codes.h"
#include "ui/application_facts.h"

namespace trevanic::cli {

namespace {

// Both UsageText and HelpText begin with these lines, so the short usage after an error and the
// full help show the same synopsis; the trailing newline lets the next text follow directly.
constexpr std::string_view kUsageLines =
    R"(Usage: trevanic-cli flash --board BOARD --port PORT FILE [--address ADDR] [--verify]
                          [--json] [--log FILE] [--force] [--verbose]
                          [--monitor [--baud N] [--expect TEXT [--expect-timeout S]]]
       trevanic-cli monitor --port PORT [--baud N] [--json]
       trevanic-cli check --board BOARD FILE [--address ADDR] [--json]
       trevanic-cli ports [--json]
       trevanic-cli station --board BOARD FILE [--address ADDR] [--verify|--no-verify]
                            [--expect TEXT] [--slots-from DIR] [--records DIR] [--json]
       trevanic-cli --help | --version
)";

// The leading newline leaves a blank line after the synopsis, and the text ends with the "Exit
// codes:" heading because HelpText appends the table rows directly after it.
constexpr std::string_view kCommands = R"(
Writes a firmware image into a board over a serial port with the board's flashing tool, as the
Trevanic window does: the same command line, tool search, checks and diagnosis.

Commands:
  flash   Check the file, then write it into the board on PORT.
  check   Only the checks before a write (file, board, tools); no board is touched.
  ports   List the serial ports: name, description, USB ids and the board they suggest.
  station Flash every board plugged in, several at once, until Ctrl+C: the slots are the
          links in DIR (default /dev/serial/by-path), each board's record goes to
          records.csv and records.jsonl in the records folder (default ./station-records),
          its log beside them. Verify is on unless --no-verify. Exit 0 when every finished
          board passed, 13 when one failed.
  monitor Show what the board on PORT sends, line by line, until Ctrl+C.

BOARD is uno (Arduino Uno/Nano, avrdude), nodemcu (NodeMCU 1.0 ESP8266, upload.py) or ttgo
(TTGO LoRa32 ESP32, esptool); also 0, 1, 2 or the board's full name as the window lists it.
PORT is a port as "ports" lists it (ttyUSB0, /dev/ttyUSB0, COM3).

Options:
  --address ADDR  ttgo only: where the file goes in flash (default 0x0000, 0x1000 for a
                  master_v file), as 0x10000 or 65536.
  --verify        uno: read the flash back after writing and compare it with the file.
  --json          One JSON object per line on standard output, nothing else there.
  --log FILE      Write the command, the tool's own output and the notes to FILE.
  --verbose       Show the tool's own output on standard error as well.
  --force         Run the tool even when a check says the write must fail.
  --monitor       After a good write, show what the board sends, as "monitor" does.
  --baud N        The monitor's rate (default 115200; 74880 for ESP8266 boot messages).
  --expect TEXT   End the monitor as soon as the board sends TEXT (exit 0), or with code 12
                  when it has not come within the time limit, counted from the port's opening.
  --expect-timeout S  The time limit in seconds (default 10).
  --help          This text.  --version  The program's version.

Standard error shows the findings, the stage and percent and the cause as soon as it is known;
standard output the verdict ("Upload OK", "Upload failed", "Cancelled") and, after a
failure, what went wrong and what to do. Ctrl+C cancels: the tool and everything it started end.
The board's lines go to standard output, bytes that are not UTF-8 as \xHH; the monitor ends on
Ctrl+C with 0, or when the port disappears with the port-not-found code.

Examples:
  trevanic-cli ports
  trevanic-cli flash --board uno --port ttyUSB0 blink.hex --verify
  trevanic-cli flash --board ttgo --port /dev/ttyUSB0 --address 0x10000 app.bin --json
  trevanic-cli check --board uno blink.hex
  trevanic-cli flash --board uno --port ttyUSB0 blink.hex --monitor --expect READY

Exit codes:
)";

} // namespace

// The synopsis plus a hint to run --help, for printing after a usage error.
std::string UsageText() {
    return std::string(kUsageLines) + "Try \"trevanic-cli --help\" for more.\n";
}

// Builds the synopsis, the commands text and one row per exit code, in ExitCodeTable's order.
std::string HelpText() {
    std::string text = std::string(kUsageLines) + std::string(kCommands);
    for (const auto& line : ExitCodeTable()) {
        // ExitCode is an unscoped enum over int, so to_string prints its number.
        std::string number = std::to_string(line.code);
        // Pads the number with spaces to five characters so the words line up in one column: "0"
        // becomes "0    " and "130" becomes "130  ".
        number.resize(5, ' ');
        text += number + std::string(line.words) + "\n";
    }
    return text;
}

// Builds "trevanic-cli MAJOR.MINOR.REVISION" from kApplicationFacts with a trailing newline; for
// example 1, 4 and 2 give "trevanic-cli 1.4.2".
std::string VersionText() {
    return "trevanic-cli " + std::to_string(kApplicationFacts.major) + "." +
           std::to_string(kApplicationFacts.minor) + "." + std::to_string(kApplicationFacts.revision) + "\n";
}

} // namespace trevanic::cli
