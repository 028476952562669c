// SPDX-License-Identifier: MIT
// The board's output on the command line: flash --monitor and monitor, against a port the test
// plays: what a script reads (lines, JSON events) and the exit code for each way a monitor ends.
#include "cli/cli_program.h"
#include "cli/exit_codes.h"
#include "fake_cli_host.h"
#include "intel_hex_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace trevanic::cli {
namespace {

using testing::FakeCliHost;
using testing::FakeSerialMonitor;

// What one command line produced: its exit code and all it wrote to standard output and to
// standard error.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

const std::string kAvrdudeWrote = "avrdude: 1024 bytes of flash written\n";

// Each run gets the 1024-byte sketch at /work/blink.hex and one scripted tool run that reports a
// finished write and exits 0, so every flash case gets past the write and into the monitor.
Result RunCli(FakeCliHost& host, std::vector<std::string> words) {
    host.system.files["/work/blink.hex"] = test::HexFileOf(1024);
    host.runner.scripts.push_back({{kAvrdudeWrote}, RunResult::Exited(0)});
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCommandLine(words, host, out, err);
    return {code, out.str(), err.str()};
}

// Builds the flash command with --monitor and puts the extra words at the end, so
// FlashWords({"--expect", "READY"}) ends in "--monitor", "--expect", "READY". The last word can
// therefore hold a --baud value for the table test to read.
std::vector<std::string> FlashWords(std::vector<std::string> more) {
    std::vector<std::string> words = {"flash",   "--board",   "uno",      "--port",
                                      "ttyUSB0", "blink.hex", "--monitor"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// One way a monitor ends: the command words, the board's script for the fake port, the exit code,
// the board output on standard output, and a piece of standard error.
struct MonitorCase {
    const char* name;
    std::vector<std::string> words;
    // Plays the board on the fake port. The number given with Send and RingAlarm is a time in
    // seconds, and the --expect limit is measured against it: text at 1.2 s misses a 1 s limit.
    std::function<void(FakeSerialMonitor&)> board;
    int code;
    std::string out; // standard output after the verdict
    // A piece that standard error must contain; an empty piece matches any output, because
    // find("") gives 0.
    std::string errHas;
};

const MonitorCase kMonitorCases[] = {
    {"the expected text ends it at once", FlashWords({"--expect", "READY"}),
     [](auto& m) {
         // The expected text arrives split over two pieces. The time reported is that of the piece
         // that completes it, 1.26 s, shown with one decimal as 1.3 s.
         m.Send("boot\r\nREA", 0.8);
         // "more" arrives in the same piece as the rest of READY and is still shown, so the piece
         // that ends the wait is printed whole.
         m.Send("DY v1\r\nmore\r\n", 1.26);
         // Sent after the text was found; since it is missing from standard output, the monitor
         // stops reading once the text is seen.
         m.Send("never read\r\n", 1.5);
     },
     kWritten, "boot\nREADY v1\nmore\n", "Started: found \"READY\" after 1.3 s"},
    {"a text split at the end of the last piece still counts and its line is shown",
     FlashWords({"--expect", "READY"}), [](auto& m) { m.Send("READY", 0.3); }, kWritten, "READY\n",
     "Started"},
    {"the text never comes", FlashWords({"--expect", "READY", "--expect-timeout", "2.5"}),
     [](auto& m) {
         m.Send("boot\r\n", 0.4);
         // Only the clock moves, to 2.52 s, just past the 2.5 s limit, so the check gives up with
         // nothing more read.
         m.RingAlarm(2.52);
     },
     kExpectedTextNotSeen, "boot\n", "Not started: \"READY\" not seen within 2.5 s"},
    {"the text after the limit does not count", FlashWords({"--expect", "READY", "--expect-timeout", "1"}),
     [](auto& m) { m.Send("READY\n", 1.2); }, kExpectedTextNotSeen, "READY\n", "not seen within 1 s"},
    {"without --expect Ctrl+C is the normal end", FlashWords({}),
     [](auto& m) { m.Send("tick 1\ntick 2\n", 1); }, kWritten, "tick 1\ntick 2\n", "Ctrl+C ends"},
    {"Ctrl+C before the expected text", FlashWords({"--expect", "READY"}),
     [](auto& m) { m.Send("boot\n", 1); }, kCancelled, "boot\n", ""},
    {"invalid bytes are written as \\xHH", FlashWords({}),
     [](auto& m) { m.Send("t=\xff\xfe\r\ngr\xc3\xbc\xc3\r\n", 0.1); }, kWritten,
     "t=\\xFF\\xFE\ngr\xc3\xbc\\xC3\n", ""},
    {"the port disappears", FlashWords({"--expect", "READY"}),
     [](auto& m) {
         // A line with no end is still printed, with a newline added, before the port-gone error.
         m.Send("half a li", 0.2);
         m.Vanish();
     },
     kPortNotFound, "half a li\n", "is gone (device disconnected)"},
    {"monitor alone",
     {"monitor", "--port", "ttyUSB0", "--baud", "74880"},
     [](auto& m) { m.Send("ets Jan  8\n", 0.1); },
     kWritten,
     "ets Jan  8\n",
     "Showing /dev/ttyUSB0 at 74880 baud"},
    {"monitor alone loses its port",
     {"monitor", "--port", "ttyUSB0"},
     [](auto& m) { m.Vanish(); },
     kPortNotFound,
     "",
     "is gone"},
};

class MonitorTable : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorTable, ShowsTheLinesAndEndsWithTheRightCode) {
    const MonitorCase& c = GetParam();
    FakeCliHost host;
    host.board = c.board;
    const Result result = RunCli(host, c.words);
    EXPECT_EQ(result.code, c.code) << result.err;
    // A flash prints its "Upload OK" verdict before the board's lines; the monitor command prints
    // no verdict.
    const std::string verdict = c.words.front() == "flash" ? "Upload OK\n" : "";
    EXPECT_EQ(result.out, verdict + c.out);
    EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
    // Every ending must leave the port closed: text found, time out, Ctrl+C or a vanished port.
    EXPECT_FALSE(host.monitor.IsOpen());
    // Only the case ending in "--baud 74880" sets a rate; every other case expects 115200, the
    // rate used when no --baud is given.
    EXPECT_EQ(host.monitor.rate, c.words.back() == "74880" ? 74880 : 115200);
}

// Tests are named case0, case1 and so on, because the case names hold spaces and quotes, which
// gtest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(EveryEnding, MonitorTable, ::testing::ValuesIn(kMonitorCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CliMonitor, JsonEventsForTheBoardsLinesAndTheCheck) {
    FakeCliHost host;
    // An invalid byte and the expected text, both arriving at 1.25 s.
    host.board = [](auto& m) { m.Send("boot \xff\r\nREADY\r\n", 1.25); };
    const Result result = RunCli(host, FlashWords({"--expect", "READY", "--json", "--baud", "9600"}));
    EXPECT_EQ(result.code, kWritten);
    EXPECT_EQ(host.monitor.rate, 9600);
    // The invalid byte becomes the text \xFF, whose backslash is doubled in JSON and doubled again
    // in the C++ literal. The expect event keeps 1.25 unrounded.
    const std::string tail = "{\"event\":\"board_line\",\"text\":\"boot \\\\xFF\"}\n"
                             "{\"event\":\"board_line\",\"text\":\"READY\"}\n"
                             "{\"event\":\"expect\",\"found\":true,\"text\":\"READY\",\"seconds\":1.25}\n";
    // Keeps the substr below from throwing when the output is shorter than the expected tail.
    ASSERT_GE(result.out.size(), tail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail) << result.out;
    EXPECT_NE(result.out.find("\"verdict\":\"ok\""), std::string::npos);
    EXPECT_EQ(result.err, "");

    FakeCliHost silent;
    // No text, and the clock goes past 10 s. With no --expect-timeout the limit is 10 s, and the
    // event reports that limit, 10, not the 10.02 s the clock reached.
    silent.board = [](auto& m) { m.RingAlarm(10.02); };
    const Result notSeen = RunCli(silent, FlashWords({"--expect", "READY", "--json"}));
    EXPECT_EQ(notSeen.code, kExpectedTextNotSeen);
    EXPECT_TRUE(
        notSeen.out.ends_with("{\"event\":\"expect\",\"found\":false,\"text\":\"READY\",\"seconds\":10}\n"))
        << notSeen.out;
}

// A failed write opens no port; a port that cannot be opened gives its cause's code.
TEST(CliMonitor, NoMonitorAfterAFailureAndThePortsCauseWhenItCannotOpen) {
    FakeCliHost failing;
    failing.system.files["/work/blink.hex"] = test::HexFileOf(1024);
    failing.runner.scripts.push_back(
        {{"avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00\n"}, RunResult::Exited(1)});
    std::ostringstream out, err;
    // RunCommandLine is called directly so that only the failing script is queued; RunCli would
    // queue a succeeding run as well.
    EXPECT_EQ(RunCommandLine(FlashWords({"--expect", "READY"}), failing, out, err), kBoardNotAnswering);
    EXPECT_EQ(failing.monitor.opened, 0);

    const struct {
        PortProblem problem;
        int code;
    } refusals[] = {{PortProblem::Missing, kPortNotFound},
                    {PortProblem::PermissionDenied, kPermissionDenied},
                    {PortProblem::Busy, kPortBusy},
                    {PortProblem::Other, kOtherFailure}};
    for (const auto& r : refusals) {
        FakeCliHost host;
        host.monitor.refuseOpenWith = r.problem;
        // Every problem gets the same message text, so the exit code can come only from
        // refuseOpenWith and not from the words.
        host.monitor.refuseOpen = "Device or resource busy";
        const Result result = RunCli(host, {"monitor", "--port", "ttyUSB0"});
        EXPECT_EQ(result.code, r.code);
        // The refusal follows the full path /dev/ttyUSB0, built from the bare name ttyUSB0 given
        // on the command line.
        EXPECT_NE(result.err.find("/dev/ttyUSB0: Device or resource busy"), std::string::npos) << result.err;
    }
}

// A --baud of 0 is refused like a word. --expect belongs to flash --monitor and not to the monitor
// command, and --expect-timeout needs --expect.
TEST(CliMonitor, RefusesMonitorOptionsItCannotUse) {
    const struct {
        std::vector<std::string> words;
        std::string says;
    } cases[] = {
        {{"monitor"}, "--port is missing"},
        {{"monitor", "--port", "ttyUSB0", "--baud", "fast"}, "--baud \"fast\" is not a rate"},
        {{"monitor", "--port", "ttyUSB0", "--baud", "0"}, "is not a rate"},
        {{"monitor", "--port", "ttyUSB0", "--expect", "READY"}, "unknown option \"--expect\""},
        {{"monitor", "--port", "ttyUSB0", "blink.hex"}, "unexpected argument"},
        {{"flash", "--board", "uno", "--port", "ttyUSB0", "blink.hex", "--expect", "READY"},
         "go with --monitor"},
        {FlashWords({"--expect-timeout", "5"}), "--expect-timeout goes with --expect"},
        {FlashWords({"--expect", "READY", "--expect-timeout", "0"}), "is not a time in seconds"},
        {FlashWords({"--expect", "READY", "--expect-timeout", "soon"}), "is not a time in seconds"},
        {FlashWords({"--baud"}), "--baud needs a value"},
    };
    for (const auto& c : cases) {
        FakeCliHost host;
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(c.words, host, out, err), kUsage) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // No usage error opens the port.
        EXPECT_EQ(host.monitor.opened, 0);
    }
}

} // namespace
} // namespace trevanic::cli
