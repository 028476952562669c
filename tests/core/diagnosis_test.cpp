// SPDX-License-Identifier: MIT
#include "avrdude_write_log.h"
#include "fakes/esptool_recordings.h"
#include "upload/diagnosis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace trevanic {
namespace {

// The port list and the holder are functions, so the watcher can call them only for a cause that
// needs them; the command line is what the not-in-sync advice rewrites at another speed.
DiagnosisContext LinuxContext() {
    return {Platform::Posix,
            "/dev/ttyUSB0",
            "alice",
            [] {
                return std::vector<std::string>{"ttyUSB1", "ttyACM0"};
            },
            [] { return std::string("screen (process 4242)"); },
            "/usr/bin/avrdude -C/etc/avrdude.conf -v -V -patmega328p -carduino -P/dev/ttyUSB0 -b115200 -D "
            "-Uflash:w:/home/alice/blink.hex:i"};
}

DiagnosisContext WindowsContext() {
    // No user name and an empty holder function, and an empty command line.
    return {Platform::Windows, "COM3", "", [] { return std::vector<std::string>{"COM4"}; }, {}, ""};
}

DiagnosisContext WithoutHolder(DiagnosisContext context) {
    // A holder that answers with an empty name counts as no holder: the not-in-sync advice then
    // gives the slower speed instead of naming a program.
    context.portHolder = [] { return std::string(); };
    return context;
}

std::optional<Diagnosis> DiagnosisOfLine(ToolKind tool, const DiagnosisContext& context,
                                         const std::string& line) {
    // A fresh watcher per line, with a newline added because only an ended line is judged; the
    // result is what Feed reports as new.
    DiagnosisWatcher watcher(tool, context);
    return watcher.Feed(line + "\n");
}

// One real line of tool output, the cause it names and the words the user must read.
struct LineCase {
    const char* name;
    ToolKind tool;
    DiagnosisContext context;
    std::string line;
    Cause cause;
    // Each word must appear as a substring of what and nextStep.
    std::vector<std::string> words;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputLineTest : public ::testing::TestWithParam<LineCase> {};

// Every named cause must come with both a description and a next step, not only the right Cause.
TEST_P(OutputLineTest, NamesTheCauseInPlainWords) {
    const auto found = DiagnosisOfLine(GetParam().tool, GetParam().context, GetParam().line);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->cause, GetParam().cause);
    EXPECT_FALSE(found->what.empty());
    EXPECT_FALSE(found->nextStep.empty());
    // Joining with a newline lets a word be found in either part, but not across the join.
    const std::string text = found->what + "\n" + found->nextStep;
    for (const auto& word : GetParam().words)
        EXPECT_NE(text.find(word), std::string::npos) << "missing \"" << word << "\" in:\n" << text;
}

// Short names keep the case tables narrow.
constexpr auto A = ToolKind::Avrdude;
constexpr auto U = ToolKind::EspUploadPy;
constexpr auto E = ToolKind::Esptool;

// Both avrdude 6 and 7 wordings and both path forms are covered: the Windows device appears as
// \\.\COM3 but the advice names COM3. On Linux "Permission denied" means missing group rights and
// "busy" means another program, while Windows "Access is denied" counts as busy. The two esptool
// 4.5 cases share their first line, so the errno on the second line, 2 or 11, decides.
INSTANTIATE_TEST_SUITE_P(
    Port, OutputLineTest,
    ::testing::Values(
        LineCase{"Avrdude7NoSuchPort",
                 A,
                 LinuxContext(),
                 "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: No such file or directory",
                 Cause::PortNotFound,
                 {"/dev/ttyUSB0", "Ports found now: ttyUSB1, ttyACM0.", "pick the board's port"}},
        LineCase{"Avrdude6NoSuchPort",
                 A,
                 LinuxContext(),
                 R"(avrdude: ser_open(): can't open device "/dev/ttyUSB0": No such file or directory)",
                 Cause::PortNotFound,
                 {"/dev/ttyUSB0"}},
        LineCase{
            "Avrdude6NoSuchComPort",
            A,
            WindowsContext(),
            R"(avrdude: ser_open(): can't open device "\\.\COM3": The system cannot find the file specified.)",
            Cause::PortNotFound,
            {"COM3", "Ports found now: COM4."}},
        LineCase{"EsptoolNoSuchPort",
                 E,
                 LinuxContext(),
                 "could not open port '/dev/ttyUSB0': [Errno 2] No such file or directory: '/dev/ttyUSB0'",
                 Cause::PortNotFound,
                 {"/dev/ttyUSB0"}},
        LineCase{
            "EsptoolNoSuchComPort",
            E,
            WindowsContext(),
            "could not open port 'COM3': FileNotFoundError(2, 'The system cannot find the file specified.', "
            "None, 2)",
            Cause::PortNotFound,
            {"COM3"}},
        // esptool 4.5 and later: a first line that could mean either, then pyserial's own words.
        LineCase{"Esptool4NoSuchPort",
                 E,
                 LinuxContext(),
                 "A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or doesn't exist.\n"
                 "([Errno 2] could not open port /dev/ttyUSB0: [Errno 2] No such file or directory: "
                 "'/dev/ttyUSB0')",
                 Cause::PortNotFound,
                 {"/dev/ttyUSB0"}},
        LineCase{"Esptool5PortLockedByAnother",
                 E,
                 LinuxContext(),
                 "A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or doesn't exist.\n"
                 "([Errno 11] Could not exclusively lock port /dev/ttyUSB0: [Errno 11] Resource temporarily "
                 "unavailable)",
                 Cause::PortBusy,
                 {"screen (process 4242)"}},
        LineCase{"Avrdude7PermissionDenied",
                 A,
                 LinuxContext(),
                 "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Permission denied",
                 Cause::PermissionDenied,
                 {"/dev/ttyUSB0", "sudo usermod -aG dialout alice", "log out and in again"}},
        LineCase{"EsptoolPermissionDenied",
                 E,
                 LinuxContext(),
                 "could not open port '/dev/ttyUSB0': [Errno 13] Permission denied: '/dev/ttyUSB0'",
                 Cause::PermissionDenied,
                 {"sudo usermod -aG dialout alice"}},
        LineCase{"Avrdude7Busy",
                 A,
                 LinuxContext(),
                 "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Device or resource busy",
                 Cause::PortBusy,
                 {"/dev/ttyUSB0 is in use by screen (process 4242).", "Close the serial monitor"}},
        LineCase{"EsptoolBusy",
                 U,
                 LinuxContext(),
                 "could not open port '/dev/ttyUSB0': [Errno 16] Device or resource busy: '/dev/ttyUSB0'",
                 Cause::PortBusy,
                 {"screen (process 4242)"}},
        LineCase{"Avrdude6BusyComPort",
                 A,
                 WindowsContext(),
                 R"(avrdude: ser_open(): can't open device "\\.\COM3": Access is denied.)",
                 Cause::PortBusy,
                 {"COM3 is used by another program.", "Close the serial monitor"}},
        LineCase{"EsptoolBusyComPort",
                 E,
                 WindowsContext(),
                 "could not open port 'COM3': PermissionError(13, 'Access is denied.', None, 5)",
                 Cause::PortBusy,
                 {"COM3 is used by another program."}}));

// Without a holder the not-in-sync advice rebuilds the context's command with -b57600 in place of
// -b115200; with a holder it names that program instead. The wrong-chip text is rebuilt as "an X,
// not an Y" from every esptool phrasing shown.
INSTANTIATE_TEST_SUITE_P(
    Board, OutputLineTest,
    ::testing::Values(
        LineCase{
            "Avrdude7NotInSync",
            A,
            WithoutHolder(LinuxContext()),
            "avrdude stk500_getsync() warning: attempt 1 of 10: not in sync: resp=0x00",
            Cause::BoardNotAnswering,
            // The old Nano bootloader cannot be reached by the board's command: the same
            // command at its speed, to run by hand.
            {"/dev/ttyUSB0", "reset", "57600", "burn the new bootloader",
             "/usr/bin/avrdude -C/etc/avrdude.conf -v -V -patmega328p -carduino -P/dev/ttyUSB0 -b57600 -D "
             "-Uflash:w:/home/alice/blink.hex:i"}},
        LineCase{"NotInSyncWhileAnotherProgramReadsThePort",
                 A,
                 LinuxContext(),
                 "avrdude stk500_getsync() warning: attempt 1 of 10: not in sync: resp=0x00",
                 Cause::BoardNotAnswering,
                 {"screen (process 4242) has the port open", "Close that program"}},
        LineCase{"Avrdude6NotResponding",
                 A,
                 WindowsContext(),
                 "avrdude: stk500_recv(): programmer is not responding",
                 Cause::BoardNotAnswering,
                 {"COM3", "If a serial monitor or another program has the port open, close it."}},
        LineCase{"ExpectedSignature",
                 A,
                 LinuxContext(),
                 "avrdude: Expected signature for ATmega328P is 1E 95 0F",
                 Cause::WrongSignature,
                 {"ATmega328P"}},
        LineCase{"Avrdude71ExpectedSignature",
                 A,
                 LinuxContext(),
                 "avrdude main() error: expected signature for ATmega328P is 1E 95 0F",
                 Cause::WrongSignature,
                 {"ATmega328P"}},
        LineCase{"InvalidSignature",
                 A,
                 LinuxContext(),
                 "avrdude: Yikes!  Invalid device signature.",
                 Cause::WrongSignature,
                 {}},
        LineCase{
            "EspWrongBootMode",
            E,
            LinuxContext(),
            "A fatal error occurred: Failed to connect to ESP32: Wrong boot mode detected (0x13)! The chip "
            "needs to be in download mode.",
            Cause::EspWrongBootMode,
            {"BOOT"}},
        LineCase{"EspNoSerialData",
                 E,
                 LinuxContext(),
                 "A fatal error occurred: Failed to connect to ESP32: No serial data received.",
                 Cause::EspNoSerialData,
                 {"/dev/ttyUSB0", "BOOT"}},
        LineCase{"EspTimedOut",
                 U,
                 LinuxContext(),
                 "A fatal error occurred: Failed to connect to ESP8266: Timed out waiting for packet header",
                 Cause::EspNoSerialData,
                 {"BOOT"}},
        LineCase{"EsptoolWrongChip",
                 E,
                 LinuxContext(),
                 "A fatal error occurred: This chip is ESP8266, not ESP32. Wrong --chip argument?",
                 Cause::EspWrongChip,
                 {"an ESP8266, not an ESP32.", "Pick the board with an ESP8266"}},
        LineCase{"Esptool5WrongChip",
                 E,
                 LinuxContext(),
                 "A fatal error occurred: This chip is ESP32-S3, not ESP32.",
                 Cause::EspWrongChip,
                 {"an ESP32-S3, not an ESP32."}},
        LineCase{"Esptool3WrongChip",
                 U,
                 LinuxContext(),
                 "A fatal error occurred: This chip is ESP32 not ESP8266. Wrong --chip argument?",
                 Cause::EspWrongChip,
                 {"an ESP32, not an ESP8266."}}));

// The same cause is read from several tool versions' wording. For a vanished firmware the path is
// quoted from the line, and Errno 13 turns "no longer exists" into "cannot be read"; the
// missing-module advice differs between Linux and Windows.
INSTANTIATE_TEST_SUITE_P(
    FileAndTools, OutputLineTest,
    ::testing::Values(
        LineCase{"NotHex",
                 A,
                 LinuxContext(),
                 "avrdude: ihex2b() error: no valid record found in Intel Hex file \"blink.bin\"",
                 Cause::NotHexFile,
                 {"Intel HEX"}},
        LineCase{"HexOutOfRange",
                 A,
                 LinuxContext(),
                 "avrdude: ihex2b() error: address 0x8010 out of range at line 2049 of big.hex",
                 Cause::HexOutOfRange,
                 {"ATmega328P"}},
        LineCase{"Avrdude7VerifyMismatch",
                 A,
                 LinuxContext(),
                 "avrdude: verification error, first mismatch at byte 0x0064",
                 Cause::VerifyMismatch,
                 {"differs"}},
        // What Debian's avrdude 7.1 printed for the simulated Uno that stores one byte wrong.
        LineCase{"Avrdude71VerifyWarning",
                 A,
                 LinuxContext(),
                 "avrdude avr_verify() warning: verification mismatch",
                 Cause::VerifyMismatch,
                 {"differs"}},
        LineCase{"Avrdude71VerifyError",
                 A,
                 LinuxContext(),
                 "avrdude do_op() error: verification mismatch",
                 Cause::VerifyMismatch,
                 {"differs"}},
        LineCase{"Avrdude6VerifyMismatch",
                 A,
                 LinuxContext(),
                 "avrdude: verification error; content mismatch",
                 Cause::VerifyMismatch,
                 {}},
        LineCase{"PyserialMissingOnLinux",
                 U,
                 LinuxContext(),
                 "ModuleNotFoundError: No module named 'serial'",
                 Cause::PyserialMissing,
                 {"pyserial", "sudo apt install python3-serial"}},
        LineCase{"PyserialMissingOnWindows",
                 U,
                 WindowsContext(),
                 "ModuleNotFoundError: No module named 'serial'",
                 Cause::PyserialMissing,
                 {"beside upload.py"}},
        LineCase{
            "UploadPyMissing",
            U,
            LinuxContext(),
            "/usr/bin/python3: can't open file '/opt/trevanic/tools/upload.py': [Errno 2] No such file or "
            "directory",
            Cause::UploadPyMissing,
            {"upload.py", "tools folder"}},
        // The file was there for the checks and gone when the tool opened it.
        LineCase{"Avrdude71FirmwareVanished",
                 A,
                 LinuxContext(),
                 "avrdude: cannot open input file /home/alice/fw/blink.hex: No such file or directory",
                 Cause::FirmwareVanished,
                 {"no longer exists", "/home/alice/fw/blink.hex", "Choose the file again"}},
        LineCase{"Avrdude6FirmwareVanished",
                 A,
                 WindowsContext(),
                 "avrdude: can't open input file C:\\fw\\blink.hex: No such file or directory",
                 Cause::FirmwareVanished,
                 {"no longer exists", "C:\\fw\\blink.hex"}},
        LineCase{
            "EsptoolFirmwareVanished",
            E,
            LinuxContext(),
            "esptool write_flash: error: argument <address> <filename>: [Errno 2] No such file or directory: "
            "'/home/alice/fw/app.bin'",
            Cause::FirmwareVanished,
            {"no longer exists", "/home/alice/fw/app.bin"}},
        LineCase{
            "UploadPyFirmwareVanished",
            U,
            LinuxContext(),
            "esptool.py write_flash: error: argument <address> <filename>: [Errno 13] Permission denied: "
            "'/home/alice/fw/app.hex'",
            Cause::FirmwareVanished,
            {"cannot be read", "/home/alice/fw/app.hex"}}));

// With ports present the advice lists them by name, comma separated; an empty list switches to
// saying that no serial port is connected.
TEST(DiagnosisWordsTest, PortNotFoundListsThePortsThatExist) {
    DiagnosisContext context = LinuxContext();
    const std::string line =
        "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: No such file or directory";
    EXPECT_EQ(DiagnosisOfLine(A, context, line)->nextStep,
              "Ports found now: ttyUSB1, ttyACM0. Check the cable and pick the board's port.");
    context.existingPorts = [] { return std::vector<std::string>{}; };
    EXPECT_EQ(DiagnosisOfLine(A, context, line)->nextStep,
              "No serial port is connected. Check the cable and pick the board's port.");
}

// A null holder function is accepted as well, and the text falls back to "used by another
// program".
TEST(DiagnosisWordsTest, BusyPortWithoutAKnownHolder) {
    DiagnosisContext context = LinuxContext();
    context.portHolder = nullptr; // the system cannot tell
    const auto found = DiagnosisOfLine(
        A, context, "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Device or resource busy");
    // The busy sentence then drops "in use by" and names no program.
    EXPECT_EQ(found->what, "/dev/ttyUSB0 is used by another program.");
}

// Looking up the ports or the port's holder takes time the start of a run must not pay.
TEST(DiagnosisWordsTest, TheMachineIsAskedOnlyForTheCauseThatNeedsIt) {
    // The counters record each call into the context's lookups.
    int portLookups = 0;
    int holderLookups = 0;
    DiagnosisContext context = LinuxContext();
    context.existingPorts = [&] {
        ++portLookups;
        return std::vector<std::string>{"ttyUSB1"};
    };
    context.portHolder = [&] {
        ++holderLookups;
        return std::string("screen (process 4242)");
    };
    // A line that names no cause must not trigger any lookup.
    DiagnosisOfLine(A, context, "avrdude: Version 7.1");
    EXPECT_EQ(portLookups + holderLookups, 0);
    // A silent board is most often a port that another program reads.
    DiagnosisOfLine(A, context, "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00");
    // Not-in-sync consults the holder once, because its advice depends on whether a program has
    // the port open.
    EXPECT_EQ(holderLookups, 1);
    DiagnosisOfLine(A, context,
                    "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Device or resource busy");
    EXPECT_EQ(holderLookups, 2);
    // Busy asks for the holder again and for the port list never: of the causes here, only a
    // missing port needs the list.
    EXPECT_EQ(portLookups, 0);
}

TEST(DiagnosisWordsTest, UnknownUserStillGetsALineThatWorks) {
    // Without a user name the group command falls back to $USER, which a shell fills in.
    DiagnosisContext context = LinuxContext();
    context.userName.clear();
    const auto found = DiagnosisOfLine(
        A, context, "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Permission denied");
    EXPECT_NE(found->nextStep.find("sudo usermod -aG dialout $USER"), std::string::npos) << found->nextStep;
}

// --- watching a run ----------------------------------------------------------------------------

const std::string kNotInSync = "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00";

TEST(DiagnosisWatcherTest, NamesTheFirstCauseAsSoonAsItsLineEnds) {
    // Feed returns a value only when the diagnosis changes, and Found() holds the current one.
    DiagnosisWatcher watcher(A, LinuxContext());
    // Lines without a cause return nothing, the blank one included.
    EXPECT_FALSE(watcher.Feed("avrdude: Version 6.3\n\n         Using Port : /dev/ttyUSB0\n"));
    // Fed one character at a time, the not-in-sync line stays unjudged because its newline has not
    // arrived.
    for (const char c : kNotInSync)
        EXPECT_FALSE(watcher.Feed(std::string(1, c))) << c;
    EXPECT_FALSE(watcher.Found());
    // One chunk can end several lines; what Feed returns equals Found() afterwards.
    const auto found = watcher.Feed("\navrdude: stk500_getsync() attempt 2 of 10: not in sync: resp=0x00\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cause, Cause::BoardNotAnswering);
    // Found() keeps returning the diagnosis once it has been named.
    EXPECT_EQ(watcher.Found(), found);
}

// avrdude keeps trying: each attempt is counted, the lines between them change nothing.
TEST(DiagnosisWatcherTest, CountsTheAttemptsOfARetryingTool) {
    // Not responding names the cause with attempt 0 of 0; an "attempt N of M" line sets both
    // numbers, and a line that does not raise the attempt makes Feed return nothing.
    DiagnosisWatcher watcher(A, LinuxContext());
    const struct {
        std::string line;
        bool changes;
        int attempt;
    } lines[] = {
        {"avrdude: stk500_recv(): programmer is not responding", true, 0},
        {"avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00", true, 1},
        {"avrdude: stk500_recv(): programmer is not responding", false, 1},
        {"avrdude stk500_getsync() warning: attempt 3 of 10: not in sync: resp=0x00", true, 3},
        {"avrdude: stk500_getsync() attempt 3 of 10: not in sync: resp=0x00", false, 3},
    };
    for (const auto& l : lines) {
        EXPECT_EQ(watcher.Feed(l.line + "\n").has_value(), l.changes) << l.line;
        // After the first line Found() stays set, even through lines that change nothing.
        ASSERT_TRUE(watcher.Found());
        EXPECT_EQ(watcher.Found()->attempt, l.attempt) << l.line;
        // attempts is the M of "attempt N of M", 10 here, and stays 0 until an attempt line is
        // seen.
        EXPECT_EQ(watcher.Found()->attempts, l.attempt == 0 ? 0 : 10) << l.line;
    }
    // A failed ending keeps the last counted attempt.
    EXPECT_EQ(watcher.Finish(RunResult::Exited(1))->attempt, 3);
}

// A retry warning is provisional: a firm cause that follows takes its place, and a firm cause is
// never replaced by a later warning or another firm cause.
TEST(DiagnosisWatcherTest, AFirmCauseReplacesARetryWarning) {
    // Each case feeds its lines in order and expects the cause named by the last change, and
    // Finish on a failure to agree with it.
    const struct {
        const char* name;
        ToolKind tool;
        std::vector<std::string> lines;
        Cause cause;
    } cases[] = {
        {"SignatureAfterOneMissedSync",
         A,
         {kNotInSync, "avrdude: Device signature = 0x1e950f",
          "avrdude: expected signature for ATmega328P is 1E 95 0F",
          "avrdude: stk500_recv(): programmer is not responding"},
         Cause::WrongSignature},
        {"MismatchAfterRetry",
         A,
         {kNotInSync, "avrdude: verification error; content mismatch"},
         Cause::VerifyMismatch},
        {"FirstFirmCauseStays",
         A,
         {"avrdude: ser_open(): can't open device \"/dev/ttyUSB0\": Device or resource busy",
          "avrdude: verification error; content mismatch"},
         Cause::PortBusy},
        {"WrongChipAfterSilence",
         E,
         {"A fatal error occurred: Failed to connect to ESP32: No serial data received.",
          "This chip is ESP8266 not ESP32. Wrong --chip argument?"},
         Cause::EspWrongChip},
    };
    // A fresh watcher per case, so no cause carries over.
    for (const auto& c : cases) {
        DiagnosisWatcher watcher(c.tool, LinuxContext());
        std::optional<Diagnosis> last;
        for (const auto& line : c.lines) {
            // Only changes are kept, so last is the most recent cause Feed announced.
            if (auto changed = watcher.Feed(line + "\n"))
                last = changed;
        }
        ASSERT_TRUE(last) << c.name;
        EXPECT_EQ(last->cause, c.cause) << c.name;
        // Finish with status 1 keeps the cause the lines named rather than replacing it from the
        // ending.
        EXPECT_EQ(watcher.Finish(RunResult::Exited(1))->cause, c.cause) << c.name;
    }
}

TEST(DiagnosisWatcherTest, CarriageReturnEndsALine) {
    // A bare carriage return ends a line just as \n does, so the cause is named before any newline
    // comes.
    DiagnosisWatcher watcher(E, LinuxContext());
    EXPECT_FALSE(
        watcher.Feed("A fatal error occurred: Failed to connect to ESP32: No serial data received."));
    const auto found = watcher.Feed("\r");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cause, Cause::EspNoSerialData);
}

TEST(DiagnosisWatcherTest, LastLineWithoutLineBreakCountsAtTheEnd) {
    // Finish judges the text left after the last line break.
    DiagnosisWatcher watcher(U, LinuxContext());
    EXPECT_FALSE(
        watcher.Feed("Traceback (most recent call last):\nModuleNotFoundError: No module named 'serial'"));
    const auto found = watcher.Finish(RunResult::Exited(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cause, Cause::PyserialMissing);
}

TEST(DiagnosisWatcherTest, ARealSuccessfulRunNamesNothing) {
    DiagnosisWatcher watcher(A, LinuxContext());
    // The whole recorded avrdude log, with its ioctl error lines and progress bars, names nothing,
    // neither on the way nor at a clean exit.
    EXPECT_FALSE(watcher.Feed(testing::kAvrdude71WriteLog));
    EXPECT_FALSE(watcher.Found());
    EXPECT_FALSE(watcher.Finish(RunResult::Exited(0)));
}

// avrdude may miss the first sync and then flash the board: the clean end withdraws the warning.
TEST(DiagnosisWatcherTest, CleanExitAfterARetryWithdrawsIt) {
    // A retry warning followed by exit status 0 is withdrawn: Finish returns nothing, Found() is
    // cleared and Withdrawn() reports it.
    DiagnosisWatcher watcher(A, LinuxContext());
    EXPECT_TRUE(watcher.Feed(kNotInSync + "\n"));
    EXPECT_FALSE(watcher.Finish(RunResult::Exited(0)));
    EXPECT_FALSE(watcher.Found());
    EXPECT_TRUE(watcher.Withdrawn());
}

// Reinterprets a 32-bit Windows status such as 0xC0000005 as the negative int32 that the run
// result carries.
std::int32_t WindowsStatus(std::uint32_t status) {
    return static_cast<std::int32_t>(status);
}

TEST(DiagnosisWatcherTest, EndingWithoutACauseInTheOutput) {
    const struct {
        const char* name;
        RunResult ending;
        std::optional<Cause> cause;
        // what is the exact sentence: a reason's trailing newline is dropped and a period added,
        // an empty reason leaves the bare sentence, and a plain exit, a cancel or a negative
        // status without a crash name nothing.
        std::string what;
    } cases[] = {
        {"CleanExit", RunResult::Exited(0), std::nullopt, ""},
        {"FailedWithoutKnownWords", RunResult::Exited(1), std::nullopt, ""},
        {"CouldNotStart", RunResult::CouldNotStart("No such file or directory\n"), Cause::ToolCouldNotStart,
         "The flashing tool could not start: No such file or directory."},
        {"CouldNotStartWithoutReason", RunResult::CouldNotStart(""), Cause::ToolCouldNotStart,
         "The flashing tool could not start."},
        {"Signal", RunResult::CrashedBySignal(11, "signal 11 (Segmentation fault)"), Cause::ToolCrashed,
         "The flashing tool crashed with signal 11 (Segmentation fault)."},
        {"AccessViolation",
         RunResult::CrashedWithStatus(WindowsStatus(0xC0000005), "status 0xC0000005 (access violation)"),
         Cause::ToolCrashed, "The flashing tool crashed with status 0xC0000005 (access violation)."},
        {"CrashWithoutName", RunResult::CrashedWithStatus(WindowsStatus(0xC0001234), ""), Cause::ToolCrashed,
         "The flashing tool crashed."},
        // The user's cancel is no fault: nothing to explain.
        {"Cancelled", RunResult::Cancelled(), std::nullopt, ""},
        {"NegativeStatusWithoutCrash", RunResult::Exited(WindowsStatus(0x80000003)), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        DiagnosisWatcher watcher(A, WindowsContext());
        // This error line matches no pattern, so the ending alone decides, and an unknown line
        // does not stop the ending from naming a cause.
        watcher.Feed("avrdude: error: something new\n");
        const auto found = watcher.Finish(c.ending);
        ASSERT_EQ(found.has_value(), c.cause.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->cause, *c.cause) << c.name;
            EXPECT_EQ(found->what, c.what) << c.name;
            EXPECT_FALSE(found->nextStep.empty()) << c.name;
            // A cause made from the ending is also what Found() reports afterwards.
            EXPECT_EQ(watcher.Found(), found) << c.name;
        }
    }
}

TEST(DiagnosisWatcherTest, CauseInTheOutputOutranksTheEnding) {
    // Output that names a cause outranks even a crash ending.
    DiagnosisWatcher watcher(E, WindowsContext());
    // "Access is denied" from esptool is PortBusy, as in the table above.
    watcher.Feed("could not open port 'COM3': PermissionError(13, 'Access is denied.', None, 5)\n");
    EXPECT_EQ(watcher.Finish(RunResult::CrashedWithStatus(WindowsStatus(0xC0000005), "status"))->cause,
              Cause::PortBusy);
}

// Lines of one tool that another tool would never print do not count for it.
TEST(DiagnosisWatcherTest, PatternsBelongToTheirTool) {
    // Not-in-sync is avrdude's and the missing serial module is upload.py's; fed to the other
    // tool, neither names a cause.
    EXPECT_FALSE(DiagnosisOfLine(E, LinuxContext(), kNotInSync));
    EXPECT_FALSE(DiagnosisOfLine(A, LinuxContext(), "ModuleNotFoundError: No module named 'serial'"));
}

// --- the real esptool's runs --------------------------------------------------------------------

// A whole recorded run of the real tool: the cause named while it ran, and the words the user reads.
struct RecordingCase {
    // The recording is held by reference; cause is nullopt for a run that must name nothing.
    const testing::ToolRecording& recording;
    ToolKind tool;
    std::optional<Cause> cause;
    std::vector<std::string> words;
};

void PrintTo(const RecordingCase& c, std::ostream* os) {
    *os << c.recording.name;
}

class RealEspRunTest : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(RealEspRunTest, NamesTheCauseOfEachRecordedRun) {
    const auto& c = GetParam();
    // Recordings are fed with the Linux context, which is why the expected words name
    // /dev/ttyUSB0.
    DiagnosisWatcher watcher(c.tool, LinuxContext());
    watcher.Feed(c.recording.output);
    // Found() is read before Finish, so the cause must be named while the output is fed, not only
    // at the end.
    const auto found = watcher.Found();
    ASSERT_EQ(found.has_value(), c.cause.has_value()) << (found ? found->what : "nothing found");
    const auto atTheEnd = watcher.Finish(RunResult::Exited(c.recording.exitStatus));
    if (!found)
        return;
    // found is compared by cause here; the text checks below use the words listed for the case.
    EXPECT_EQ(found->cause, *c.cause) << found->what;
    // A failure keeps the cause at the end; a clean exit (the empty file) leaves the verdict alone.
    EXPECT_EQ(atTheEnd, c.recording.exitStatus == 0 ? std::nullopt : found);
    const std::string text = found->what + "\n" + found->nextStep;
    for (const auto& word : c.words)
        EXPECT_NE(text.find(word), std::string::npos) << "missing \"" << word << "\" in:\n" << text;
}

// Each recording is paired with the tool kind that produced it; the successful runs must name
// nothing, and the empty-file runs must name a cause even though their ending is a clean exit.
INSTANTIATE_TEST_SUITE_P(
    Recorded, RealEspRunTest,
    ::testing::Values(
        RecordingCase{testing::kESP32Ok, E, std::nullopt, {}},
        RecordingCase{testing::kESP32Empty, E, Cause::EspEmptyFile, {"empty", "nothing was written"}},
        RecordingCase{testing::kESP32Silent, E, Cause::EspNoSerialData, {"/dev/ttyUSB0", "BOOT"}},
        RecordingCase{testing::kESP32WrongChip, E, Cause::EspWrongChip, {"an ESP8266, not an ESP32."}},
        RecordingCase{testing::kESP32WrongBootMode, E, Cause::EspWrongBootMode, {"download mode", "BOOT"}},
        RecordingCase{testing::kESP32NoSyncReply, E, Cause::EspNoSyncReply, {"download mode", "cable"}},
        RecordingCase{testing::kESP32MD5Mismatch, E, Cause::VerifyMismatch, {"differs from the file"}},
        RecordingCase{testing::kESP32Stopped, E, Cause::EspStoppedResponding, {"stopped answering"}},
        RecordingCase{testing::kESP32NoPort, E, Cause::PortNotFound, {"/dev/ttyUSB0 does not exist"}},
        RecordingCase{testing::kNodeMcuOk, U, std::nullopt, {}},
        RecordingCase{testing::kNodeMcuEmpty, U, Cause::EspEmptyFile, {"empty"}},
        RecordingCase{testing::kNodeMcuSilent, U, Cause::EspNoSerialData, {"sent nothing back"}},
        RecordingCase{testing::kNodeMcuWrongChip, U, Cause::EspWrongChip, {"an ESP32, not an ESP8266."}},
        RecordingCase{testing::kNodeMcuMD5Mismatch, U, Cause::VerifyMismatch, {"differs from the file"}},
        RecordingCase{testing::kNodeMcuStopped, U, Cause::EspStoppedResponding, {"stopped answering"}},
        RecordingCase{testing::kNodeMcuHelpersMissing,
                      U,
                      Cause::UploadPyHelpersMissing,
                      {"esptool", "pyserial", "sudo apt install python3-serial"}}),
    [](const auto& info) { return std::string(info.param.recording.name); });

// Feeds each recording whole and then in chunks of 1, 7, 64 and 4096 bytes; the cause found must
// not depend on where the chunks cut the lines.
void ExpectTheSameCauseWhateverTheChunks(ToolKind tool, std::span<const testing::ToolRecording> recordings) {
    for (const auto& recording : recordings) {
        DiagnosisWatcher whole(tool, LinuxContext());
        whole.Feed(recording.output);
        // A size of 1 cuts every line at every possible point.
        for (const std::size_t size : {1, 7, 64, 4096}) {
            DiagnosisWatcher split(tool, LinuxContext());
            // substr clamps the last chunk to whatever remains.
            for (std::size_t at = 0; at < recording.output.size(); at += size)
                split.Feed(recording.output.substr(at, size));
            EXPECT_EQ(split.Found(), whole.Found()) << recording.name << ", chunks of " << size;
        }
    }
}

TEST(RealEspRunTest, EveryRecordedFailureHasItsCauseWhateverTheChunks) {
    // Both recording lists are checked, each with the tool kind that produced it.
    ExpectTheSameCauseWhateverTheChunks(E, testing::kEsptoolRecordings);
    ExpectTheSameCauseWhateverTheChunks(U, testing::kUploadPyRecordings);
}

// What esptool stops on without a row of its own is still told in its own words.
TEST(RealEspRunTest, AnyOtherFatalErrorIsQuoted) {
    // A fatal error without its own pattern is quoted after "esptool stopped: ", with its prefix,
    // "A fatal error occurred: " or "esptool.util.FatalError: ", stripped.
    const struct {
        ToolKind tool;
        std::string line;
        std::string what;
    } cases[] = {
        {E,
         "A fatal error occurred: File fw.bin (length 4194305) at offset 4096 will not fit in 4194304 bytes "
         "of flash. Change the --flash_size argument, or flashing address.",
         "esptool stopped: File fw.bin (length 4194305) at offset 4096 will not fit in 4194304 bytes of "
         "flash. Change the --flash_size argument, or flashing address."},
        {U, "esptool.util.FatalError: Invalid head of packet (0x45): Possible serial noise or corruption.",
         "esptool stopped: Invalid head of packet (0x45): Possible serial noise or corruption."},
        {U, "esptool.util.FatalError: Unexpected error!", "esptool stopped: Unexpected error!"},
    };
    // Each line is judged alone through DiagnosisOfLine.
    for (const auto& c : cases) {
        const auto found = DiagnosisOfLine(c.tool, LinuxContext(), c.line);
        ASSERT_TRUE(found) << c.line;
        EXPECT_EQ(found->cause, Cause::EspToolError);
        EXPECT_EQ(found->what, c.what);
    }
}

// Only a line that is nothing but StopIteration ends upload.py's run that way.
TEST(RealEspRunTest, StopIterationMustBeTheWholeLine) {
    // Only the bare line counts: an indented traceback line that merely contains StopIteration
    // does not, and neither does the bare line for avrdude.
    EXPECT_EQ(DiagnosisOfLine(U, LinuxContext(), "StopIteration")->cause, Cause::EspStoppedResponding);
    EXPECT_FALSE(DiagnosisOfLine(U, LinuxContext(), "    raise StopIteration from error"));
    EXPECT_FALSE(DiagnosisOfLine(A, LinuxContext(), "StopIteration"));
}

} // namespace
} // namespace trevanic
