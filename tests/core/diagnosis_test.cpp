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

DiagnosisContext LinuxContext() {
    return {Platform::Posix, "/dev/ttyUSB0", "alice",
            [] {
                return std::vector<std::string>{"ttyUSB1", "ttyACM0"};
            },
            [] { return std::string("screen (process 4242)"); }};
}

DiagnosisContext WindowsContext() {
    return {Platform::Windows, "COM3", "", [] { return std::vector<std::string>{"COM4"}; }, {}};
}

std::optional<Diagnosis> DiagnosisOfLine(ToolKind tool, const DiagnosisContext& context,
                                         const std::string& line) {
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
    std::vector<std::string> words;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(OutputLineTest, NamesTheCauseInPlainWords) {
    const auto found = DiagnosisOfLine(GetParam().tool, GetParam().context, GetParam().line);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->cause, GetParam().cause);
    EXPECT_FALSE(found->what.empty());
    EXPECT_FALSE(found->nextStep.empty());
    const std::string text = found->what + "\n" + found->nextStep;
    for (const auto& word : GetParam().words)
        EXPECT_NE(text.find(word), std::string::npos) << "missing \"" << word << "\" in:\n" << text;
}

constexpr auto A = ToolKind::Avrdude;
constexpr auto U = ToolKind::EspUploadPy;
constexpr auto E = ToolKind::Esptool;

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

INSTANTIATE_TEST_SUITE_P(
    Board, OutputLineTest,
    ::testing::Values(
        LineCase{"Avrdude7NotInSync",
                 A,
                 LinuxContext(),
                 "avrdude stk500_getsync() warning: attempt 1 of 10: not in sync: resp=0x00",
                 Cause::BoardNotAnswering,
                 {"/dev/ttyUSB0", "reset", "57600"}},
        LineCase{"Avrdude6NotResponding",
                 A,
                 WindowsContext(),
                 "avrdude: stk500_recv(): programmer is not responding",
                 Cause::BoardNotAnswering,
                 {"COM3"}},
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
            {"upload.py", "tools folder"}}));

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

TEST(DiagnosisWordsTest, BusyPortWithoutAKnownHolder) {
    DiagnosisContext context = LinuxContext();
    context.portHolder = nullptr; // the system cannot tell
    const auto found = DiagnosisOfLine(
        A, context, "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Device or resource busy");
    EXPECT_EQ(found->what, "/dev/ttyUSB0 is used by another program.");
}

// Looking up the ports or the port's holder takes time the start of a run must not pay.
TEST(DiagnosisWordsTest, TheMachineIsAskedOnlyForTheCauseThatNeedsIt) {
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
    DiagnosisOfLine(A, context, "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00");
    EXPECT_EQ(portLookups + holderLookups, 0);
    DiagnosisOfLine(A, context,
                    "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Device or resource busy");
    EXPECT_EQ(holderLookups, 1);
    EXPECT_EQ(portLookups, 0);
}

TEST(DiagnosisWordsTest, UnknownUserStillGetsALineThatWorks) {
    DiagnosisContext context = LinuxContext();
    context.userName.clear();
    const auto found = DiagnosisOfLine(
        A, context, "avrdude ser_open() OS error: cannot open port /dev/ttyUSB0: Permission denied");
    EXPECT_NE(found->nextStep.find("sudo usermod -aG dialout $USER"), std::string::npos) << found->nextStep;
}

// --- watching a run ----------------------------------------------------------------------------

const std::string kNotInSync = "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00";

TEST(DiagnosisWatcherTest, NamesTheFirstCauseAsSoonAsItsLineEnds) {
    DiagnosisWatcher watcher(A, LinuxContext());
    EXPECT_FALSE(watcher.Feed("avrdude: Version 6.3\n\n         Using Port : /dev/ttyUSB0\n"));
    for (const char c : kNotInSync)
        EXPECT_FALSE(watcher.Feed(std::string(1, c))) << c;
    EXPECT_FALSE(watcher.Found());
    const auto found = watcher.Feed("\navrdude: stk500_getsync() attempt 2 of 10: not in sync: resp=0x00\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cause, Cause::BoardNotAnswering);
    EXPECT_EQ(watcher.Found(), found);
    // avrdude keeps trying; the same cause is not announced again, nor a later one.
    EXPECT_FALSE(watcher.Feed(kNotInSync + "\navrdude: verification error; content mismatch\n"));
    EXPECT_EQ(watcher.Finish(RunResult::Exited(1)), found);
}

TEST(DiagnosisWatcherTest, CarriageReturnEndsALine) {
    DiagnosisWatcher watcher(E, LinuxContext());
    EXPECT_FALSE(
        watcher.Feed("A fatal error occurred: Failed to connect to ESP32: No serial data received."));
    const auto found = watcher.Feed("\r");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cause, Cause::EspNoSerialData);
}

TEST(DiagnosisWatcherTest, LastLineWithoutLineBreakCountsAtTheEnd) {
    DiagnosisWatcher watcher(U, LinuxContext());
    EXPECT_FALSE(
        watcher.Feed("Traceback (most recent call last):\nModuleNotFoundError: No module named 'serial'"));
    const auto found = watcher.Finish(RunResult::Exited(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cause, Cause::PyserialMissing);
}

TEST(DiagnosisWatcherTest, ARealSuccessfulRunNamesNothing) {
    DiagnosisWatcher watcher(A, LinuxContext());
    EXPECT_FALSE(watcher.Feed(testing::kAvrdude71WriteLog));
    EXPECT_FALSE(watcher.Found());
    EXPECT_FALSE(watcher.Finish(RunResult::Exited(0)));
}

// avrdude may miss the first sync and then flash the board: the run's end decides.
TEST(DiagnosisWatcherTest, CleanExitAfterARetryNamesNothing) {
    DiagnosisWatcher watcher(A, LinuxContext());
    EXPECT_TRUE(watcher.Feed(kNotInSync + "\n"));
    EXPECT_FALSE(watcher.Finish(RunResult::Exited(0)));
}

std::int32_t WindowsStatus(std::uint32_t status) {
    return static_cast<std::int32_t>(status);
}

TEST(DiagnosisWatcherTest, EndingWithoutACauseInTheOutput) {
    const struct {
        const char* name;
        RunResult ending;
        std::optional<Cause> cause;
        std::string what;
    } cases[] = {
        {"CleanExit", RunResult::Exited(0), std::nullopt, ""},
        {"FailedWithoutKnownWords", RunResult::Exited(1), std::nullopt, ""},
        {"CouldNotStart", RunResult::CouldNotStart("No such file or directory\n"), Cause::ToolCouldNotStart,
         "The flashing tool could not start: No such file or directory."},
        {"CouldNotStartWithoutReason", RunResult::CouldNotStart(""), Cause::ToolCouldNotStart,
         "The flashing tool could not start."},
        {"Killed", RunResult::EndedAbnormally("Process crashed"), Cause::ToolCrashed,
         "The flashing tool ended abnormally: Process crashed."},
        {"AccessViolation", RunResult::Exited(WindowsStatus(0xC0000005)), Cause::ToolCrashed,
         "The flashing tool crashed with status 0xC0000005 (access violation)."},
        {"MissingDll", RunResult::Exited(WindowsStatus(0xC0000135)), Cause::ToolCrashed,
         "The flashing tool crashed with status 0xC0000135 (a DLL it needs is missing)."},
        {"UnnamedStatus", RunResult::Exited(WindowsStatus(0xC0001234)), Cause::ToolCrashed,
         "The flashing tool crashed with status 0xC0001234."},
        {"WarningStatusIsNoCrash", RunResult::Exited(WindowsStatus(0x80000003)), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        DiagnosisWatcher watcher(A, WindowsContext());
        watcher.Feed("avrdude: error: something new\n");
        const auto found = watcher.Finish(c.ending);
        ASSERT_EQ(found.has_value(), c.cause.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->cause, *c.cause) << c.name;
            EXPECT_EQ(found->what, c.what) << c.name;
            EXPECT_FALSE(found->nextStep.empty()) << c.name;
            EXPECT_EQ(watcher.Found(), found) << c.name;
        }
    }
}

TEST(DiagnosisWatcherTest, CauseInTheOutputOutranksTheEnding) {
    DiagnosisWatcher watcher(E, WindowsContext());
    watcher.Feed("could not open port 'COM3': PermissionError(13, 'Access is denied.', None, 5)\n");
    EXPECT_EQ(watcher.Finish(RunResult::Exited(WindowsStatus(0xC0000005)))->cause, Cause::PortBusy);
}

// Lines of one tool that another tool would never print do not count for it.
TEST(DiagnosisWatcherTest, PatternsBelongToTheirTool) {
    EXPECT_FALSE(DiagnosisOfLine(E, LinuxContext(), kNotInSync));
    EXPECT_FALSE(DiagnosisOfLine(A, LinuxContext(), "ModuleNotFoundError: No module named 'serial'"));
}

// --- the real esptool's runs --------------------------------------------------------------------

// A whole recorded run of the real tool: the cause named while it ran, and the words the user reads.
struct RecordingCase {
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
    DiagnosisWatcher watcher(c.tool, LinuxContext());
    watcher.Feed(c.recording.output);
    const auto found = watcher.Found();
    ASSERT_EQ(found.has_value(), c.cause.has_value()) << (found ? found->what : "nothing found");
    const auto atTheEnd = watcher.Finish(RunResult::Exited(c.recording.exitStatus));
    if (!found)
        return;
    EXPECT_EQ(found->cause, *c.cause) << found->what;
    // A failure keeps the cause at the end; a clean exit (the empty file) leaves the verdict alone.
    EXPECT_EQ(atTheEnd, c.recording.exitStatus == 0 ? std::nullopt : found);
    const std::string text = found->what + "\n" + found->nextStep;
    for (const auto& word : c.words)
        EXPECT_NE(text.find(word), std::string::npos) << "missing \"" << word << "\" in:\n" << text;
}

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

void ExpectTheSameCauseWhateverTheChunks(ToolKind tool, std::span<const testing::ToolRecording> recordings) {
    for (const auto& recording : recordings) {
        DiagnosisWatcher whole(tool, LinuxContext());
        whole.Feed(recording.output);
        for (const std::size_t size : {1, 7, 64, 4096}) {
            DiagnosisWatcher split(tool, LinuxContext());
            for (std::size_t at = 0; at < recording.output.size(); at += size)
                split.Feed(recording.output.substr(at, size));
            EXPECT_EQ(split.Found(), whole.Found()) << recording.name << ", chunks of " << size;
        }
    }
}

TEST(RealEspRunTest, EveryRecordedFailureHasItsCauseWhateverTheChunks) {
    ExpectTheSameCauseWhateverTheChunks(E, testing::kEsptoolRecordings);
    ExpectTheSameCauseWhateverTheChunks(U, testing::kUploadPyRecordings);
}

// What esptool stops on without a row of its own is still told in its own words.
TEST(RealEspRunTest, AnyOtherFatalErrorIsQuoted) {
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
    for (const auto& c : cases) {
        const auto found = DiagnosisOfLine(c.tool, LinuxContext(), c.line);
        ASSERT_TRUE(found) << c.line;
        EXPECT_EQ(found->cause, Cause::EspToolError);
        EXPECT_EQ(found->what, c.what);
    }
}

// Only a line that is nothing but StopIteration ends upload.py's run that way.
TEST(RealEspRunTest, StopIterationMustBeTheWholeLine) {
    EXPECT_EQ(DiagnosisOfLine(U, LinuxContext(), "StopIteration")->cause, Cause::EspStoppedResponding);
    EXPECT_FALSE(DiagnosisOfLine(U, LinuxContext(), "    raise StopIteration from error"));
    EXPECT_FALSE(DiagnosisOfLine(A, LinuxContext(), "StopIteration"));
}

} // namespace
} // namespace trevanic
