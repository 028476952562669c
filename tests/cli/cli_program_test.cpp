// SPDX-License-Identifier: MIT
// The command line against scripted tool runs: what a script sees (exit code, JSON lines) for
// every cause, the checks that stop a run, --force, and the usage errors.
#include "cli/cli_arguments.h"
#include "cli/cli_program.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "fake_cli_host.h"
#include "intel_hex_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace trevanic::cli {
namespace {

using testing::FakeCliHost;
using testing::ScriptedRun;

// Lines splits standard output at each newline, so a final newline adds no empty line; LastLine is
// "" when nothing was written.
struct Result {
    int code = -1;
    std::string out;
    std::string err;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string LastLine() const {
        const auto lines = Lines();
        return lines.empty() ? "" : lines.back();
    }
};

// Adds no files and queues no tool runs; each test prepares its host before calling it.
Result RunCli(FakeCliHost& host, const std::vector<std::string>& words) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCommandLine(words, host, out, err);
    return {code, out.str(), err.str()};
}

// The sketch the Uno cases write.
const std::string kSketch = test::HexFileOf(1024);
// The image that every board other than the Uno writes: four fixed start bytes followed by 4096
// filler bytes.
const std::string kEspImage = std::string("\xE9\x03\x02\x20", 4) + std::string(4096, '\x11');

// A host with the files of a usual run: a sketch and an ESP image in the current folder.
void AddFiles(FakeCliHost& host) {
    // /work is the fake host's current folder, where a bare FILE such as blink.hex is found.
    host.system.files["/work/blink.hex"] = kSketch;
    host.system.files["/work/fw.bin"] = kEspImage;
}

// Every flash here asks for JSON. The Uno writes blink.hex, any other board writes fw.bin, and
// --verify comes last when asked for.
std::vector<std::string> FlashWords(const std::string& board, bool verify = false) {
    std::vector<std::string> words = {
        "flash", "--board", board, "--port", "ttyUSB0", board == "uno" ? "blink.hex" : "fw.bin", "--json"};
    if (verify)
        words.push_back("--verify");
    return words;
}

// Two lines of one failed sync attempt. Whether they end in a failure depends on the tool's exit
// code, as the retry case in the table shows.
const std::string kNotInSync = "avrdude: stk500_recv(): programmer is not responding\n"
                               "avrdude: stk500_getsync() attempt 1 of 10: not in sync: resp=0x00\n";
// The output of a finished write, progress bar included.
const std::string kAvrdudeWrote =
    "avrdude: AVR device initialized and ready to accept instructions\n"
    "Writing | ################################################## | 100% 0.20s\n"
    "avrdude: 1024 bytes of flash written\n";

// One tool outcome and what the command line must make of it.
struct CauseCase {
    const char* name;
    std::string board;
    // One scripted run per tool start, in order; the --verify cases add a second run for the
    // read-back. Each run lists its output pieces as they arrive, then how the tool ended.
    std::vector<ScriptedRun> runs;
    bool verify = false;
    // The number from the help's exit-code table.
    int exitCode;
    // Parts of the last JSON line.
    std::vector<std::string> verdictHas;
};

// clang-format off
const CauseCase kCauseCases[] = {
    {"Written", "uno", {{{kAvrdudeWrote}, RunResult::Exited(0)}}, false, 0,
     {R"("verdict":"ok")", R"("cause":null)", R"("exit_code":0)", R"("tool_exit":0)", R"("tool_signal":null)"}},
    {"WrittenAndReadBackEqual", "uno", {{{kAvrdudeWrote}, RunResult::Exited(0)}, {{"avrdude: 1024 bytes of flash verified\n"}, RunResult::Exited(0)}}, true, 0,
     {R"("verdict":"ok")", R"("exit_code":0)"}},
    {"ARetryTheToolGotOverIsNoFailure", "uno", {{{kNotInSync, kAvrdudeWrote}, RunResult::Exited(0)}}, false, 0,
     {R"("verdict":"ok")", R"("cause":null)"}},
    {"BoardNotAnswering", "uno", {{{kNotInSync, kNotInSync}, RunResult::Exited(1)}}, false, 8,
     {R"("verdict":"failed")", R"("cause":"board-not-answering")", R"("exit_code":8)", R"("tool_exit":1)"}},
    {"ALineSplitAcrossChunks", "uno", {{{"avrdude: stk500_getsync() attempt 10 of 10: not in ", "sync: resp=0x00\n"}, RunResult::Exited(1)}}, false, 8,
     {R"("cause":"board-not-answering")"}},
    {"PortBusy", "uno", {{{"avrdude: ser_open(): can't open device \"/dev/ttyUSB0\": Device or resource busy\n"}, RunResult::Exited(1)}}, false, 7,
     {R"("cause":"port-busy")", R"("exit_code":7)"}},
    {"PermissionDenied", "uno", {{{"avrdude: ser_open(): can't open device \"/dev/ttyUSB0\": Permission denied\n"}, RunResult::Exited(1)}}, false, 6,
     {R"("cause":"permission-denied")", R"("exit_code":6)"}},
    {"PortGoneMeanwhile", "uno", {{{"avrdude: ser_open(): can't open device \"/dev/ttyUSB0\": No such file or directory\n"}, RunResult::Exited(1)}}, false, 5,
     {R"("cause":"port-not-found")", R"("exit_code":5)"}},
    {"WrongSignature", "uno", {{{"avrdude: Expected signature for ATmega328P is 1E 95 0F\n"}, RunResult::Exited(1)}}, false, 9,
     {R"("cause":"wrong-signature")", R"("exit_code":9)"}},
    {"ReadBackDiffers", "uno", {{{kAvrdudeWrote}, RunResult::Exited(0)}, {{"avrdude: verification error, first mismatch at byte 0x0010\n"}, RunResult::Exited(1)}}, true, 10,
     {R"("cause":"read-back-differs")", R"("exit_code":10)"}},
    {"ReadBackIncomplete", "uno", {{{kAvrdudeWrote}, RunResult::Exited(0)}, {{"avrdude: something else\n"}, RunResult::Exited(1)}}, true, 1,
     {R"("cause":"read-back-incomplete")", R"("exit_code":1)"}},
    {"FileGoneMeanwhile", "uno", {{{"avrdude: can't open input file /work/blink.hex: No such file or directory\n"}, RunResult::Exited(1)}}, false, 3,
     {R"("cause":"file-vanished")", R"("exit_code":3)"}},
    {"ToolCrashed", "uno", {{{"avrdude: writing\n"}, RunResult::CrashedBySignal(11, "signal 11 (Segmentation fault)")}}, false, 11,
     {R"("cause":"tool-crashed")", R"("exit_code":11)", R"("tool_exit":null)", R"("tool_signal":11)"}},
    {"ToolNotStartable", "uno", {{{}, RunResult::CouldNotStart("Permission denied")}}, false, 4,
     {R"("cause":"tool-not-startable")", R"("exit_code":4)", R"("tool_exit":null)"}},
    {"AnyOtherFailure", "uno", {{{"avrdude: something nobody foresaw\n"}, RunResult::Exited(1)}}, false, 1,
     {R"("verdict":"failed")", R"("cause":null)", R"("exit_code":1)", R"("tool_exit":1)"}},
    {"PyserialMissing", "nodemcu", {{{"ModuleNotFoundError: No module named 'serial'\n"}, RunResult::Exited(1)}}, false, 4,
     {R"("cause":"pyserial-missing")", R"("exit_code":4)"}},
    {"EspNoSerialData", "ttgo", {{{"A fatal error occurred: Failed to connect to ESP32: No serial data received.\n"}, RunResult::Exited(2)}}, false, 8,
     {R"("cause":"esp-no-serial-data")", R"("exit_code":8)", R"("tool_exit":2)"}},
    {"EspWrongBootMode", "ttgo", {{{"A fatal error occurred: Failed to connect to ESP32: Wrong boot mode detected (0x13)!\n"}, RunResult::Exited(2)}}, false, 8,
     {R"("cause":"esp-wrong-boot-mode")", R"("exit_code":8)"}},
    {"EspWrongChip", "ttgo", {{{"A fatal error occurred: This chip is ESP8266 not ESP32. Wrong --chip argument?\n"}, RunResult::Exited(2)}}, false, 9,
     {R"("cause":"esp-wrong-chip")", R"("exit_code":9)"}},
};
// clang-format on

class CauseTable : public ::testing::TestWithParam<CauseCase> {};

// For each cause: queue the runs, flash with --json, then check the exit code and the parts of the
// final verdict line.
TEST_P(CauseTable, GivesTheCausesExitCodeAndVerdictLine) {
    const CauseCase& c = GetParam();
    FakeCliHost host;
    AddFiles(host);
    // Runs are queued in the order the tool is started: the write first, the read-back second.
    for (const auto& run : c.runs)
        host.runner.scripts.push_back(run);
    // ALineSplitAcrossChunks shows that text is matched across pieces. ReadBackIncomplete shows
    // that a failed read-back without the mismatch text gets code 1 with its own cause.
    const Result result = RunCli(host, FlashWords(c.board, c.verify));
    EXPECT_EQ(result.code, c.exitCode) << result.out;
    const std::string last = result.LastLine();
    // The verdict event must be the last line, after any stage, progress and cause events.
    EXPECT_TRUE(last.starts_with(R"({"event":"verdict",)")) << last;
    for (const auto& part : c.verdictHas)
        EXPECT_NE(last.find(part), std::string::npos) << part << " in " << last;
    // With --json every line on standard output is an event; none is plain text.
    for (const auto& line : result.Lines())
        EXPECT_TRUE(line.starts_with(R"({"event":")")) << "not a JSON event: " << line;
    EXPECT_EQ(result.err, "") << "--json keeps the screen for JSON alone";
}

// The cases' names are already valid test names, so they name the tests.
INSTANTIATE_TEST_SUITE_P(EveryCause, CauseTable, ::testing::ValuesIn(kCauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The tool fails with not-in-sync while a cancel comes in. The cancel wins: code 130 and a
// cancelled verdict, not board-not-answering.
TEST(CliFlash, ACancelEndsWith130AndACancelledVerdict) {
    FakeCliHost host;
    AddFiles(host);
    host.runner.scripts.push_back({{kNotInSync}, RunResult::Exited(1)});
    host.cancelDuringRun = true;
    const Result result = RunCli(host, FlashWords("uno"));
    EXPECT_EQ(result.code, 130);
    // The runner is told to stop the tool, not left to run it to the end.
    EXPECT_TRUE(host.runner.cancelled);
    EXPECT_NE(result.LastLine().find(R"("verdict":"cancelled")"), std::string::npos) << result.LastLine();
    EXPECT_NE(result.LastLine().find(R"("exit_code":130)"), std::string::npos);
}

TEST(CliFlash, ACancelBeforeTheToolStartsRunsNothing) {
    FakeCliHost host;
    AddFiles(host);
    host.cancelBeforeStart = true;
    EXPECT_EQ(RunCli(host, FlashWords("uno")).code, 130);
    // A cancel before the start records no command at all, and the code is still 130.
    EXPECT_TRUE(host.runner.commands.empty());
}

TEST(CliFlash, TellsTheStageAndPercentAsTheWindowNamesThem) {
    FakeCliHost host;
    AddFiles(host);
    // The Reading bar is followed by an empty line. The Writing bar comes in two pieces, the first
    // holding 25 of its 50 marks.
    host.runner.scripts.push_back(
        {{"Reading | ################################################## | 100% 0.00s\n\n",
          "Writing | #########################", "######################### | 100% 0.20s\n"},
         RunResult::Exited(0)});
    const auto lines = RunCli(host, FlashWords("uno")).Lines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(R"({"event":"stage","stage":"Writing"})"));
    // 25 of 50 marks gives 50 percent before the rest of the bar has arrived; the full bar then
    // gives 100.
    EXPECT_TRUE(has(R"({"event":"progress","stage":"Writing","percent":50})"));
    EXPECT_TRUE(has(R"({"event":"progress","stage":"Writing","percent":100})"));
}

TEST(CliFlash, NamesAProvisionalCauseWhileTheToolRetries) {
    FakeCliHost host;
    AddFiles(host);
    host.runner.scripts.push_back({{kNotInSync}, RunResult::Exited(1)});
    const auto lines = RunCli(host, FlashWords("uno")).Lines();
    // The not-in-sync text produces a cause event, board-not-answering, before the tool exits, so
    // it is the line just before the verdict.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(R"("event":"cause","cause":"board-not-answering")"),
              std::string::npos)
        << lines[lines.size() - 2];
}

// The window's command: the same tool search and the same command line.
TEST(CliFlash, RunsTheBoardsCommandWithTheFileFromTheCurrentFolder) {
    FakeCliHost host;
    AddFiles(host);
    host.runner.scripts.push_back({{kAvrdudeWrote}, RunResult::Exited(0)});
    RunCli(host, FlashWords("uno"));
    ASSERT_EQ(host.runner.commands.size(), 1u);
    const std::string line = host.runner.commands[0].CommandLine(Platform::Posix);
    // The bare name ttyUSB0 becomes -P/dev/ttyUSB0, and blink.hex becomes its full path under
    // /work.
    EXPECT_NE(line.find("-P/dev/ttyUSB0"), std::string::npos) << line;
    EXPECT_NE(line.find("/work/blink.hex"), std::string::npos) << line;
}

// A check that stops a flash before the tool runs, and the result when --force is given.
struct StopCase {
    const char* name;
    std::vector<std::string> words;
    // True makes every tool lookup fail, through host.tools.everyFileExists.
    bool toolsMissing = false;
    int exitCode;
    std::string cause;
    // With --force and a tool that succeeds: 0, except for a file the board cannot hold (data in
    // the bootloader's area), which stays a failure whatever the tool says.
    int forcedExitCode = 0;
};

// Checks that make the write certain to fail stop it before the board is touched.
TEST(CliFlash, StopsForWhatMakesTheWriteFailUnlessForced) {
    // Each case uses two fresh hosts. Without --force nothing runs and the last line names the
    // blocking cause. With --force the tool runs once and, scripted to succeed, decides the exit
    // code.
    const StopCase cases[] = {
        {"missing file",
         {"flash", "--board", "uno", "--port", "ttyUSB0", "gone.hex", "--json"},
         false,
         3,
         "file-unusable"},
        {"empty file",
         {"flash", "--board", "ttgo", "--port", "ttyUSB0", "empty.bin", "--json"},
         false,
         3,
         "file-unusable"},
        {"not Intel HEX for the Uno",
         {"flash", "--board", "uno", "--port", "ttyUSB0", "fw.bin", "--json"},
         false,
         3,
         "file-not-for-board"},
        {"too large for the Uno",
         {"flash", "--board", "uno", "--port", "ttyUSB0", "big.hex", "--json"},
         false,
         3,
         "file-not-for-board",
         3},
        {"tool missing",
         {"flash", "--board", "uno", "--port", "ttyUSB0", "blink.hex", "--json"},
         true,
         4,
         "tool-missing"},
        {"port missing",
         {"flash", "--board", "uno", "--port", "ttyUSB7", "blink.hex", "--json"},
         false,
         5,
         "port-not-found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCliHost host;
        AddFiles(host);
        host.system.files["/work/empty.bin"] = "";
        // empty.bin is zero bytes and big.hex is the file the too-large case must refuse; both
        // hosts get both files.
        host.system.files["/work/big.hex"] = test::HexFileOf(0x7E01);
        host.tools.everyFileExists = !c.toolsMissing;
        const Result stopped = RunCli(host, c.words);
        EXPECT_EQ(stopped.code, c.exitCode);
        EXPECT_TRUE(host.runner.commands.empty()) << "the board must not be touched";
        EXPECT_NE(stopped.LastLine().find(R"("cause":")" + c.cause + "\""), std::string::npos)
            << stopped.LastLine();
        // A blocking problem appears in the output with "blocking":true.
        EXPECT_NE(stopped.out.find(R"("blocking":true)"), std::string::npos);

        FakeCliHost forcedHost;
        AddFiles(forcedHost);
        forcedHost.system.files["/work/empty.bin"] = "";
        forcedHost.system.files["/work/big.hex"] = test::HexFileOf(0x7E01);
        forcedHost.tools.everyFileExists = !c.toolsMissing;
        forcedHost.runner.scripts.push_back({{kAvrdudeWrote}, RunResult::Exited(0)});
        std::vector<std::string> forced = c.words;
        forced.push_back("--force");
        const Result ran = RunCli(forcedHost, forced);
        EXPECT_EQ(ran.code, c.forcedExitCode) << "a tool that succeeds wins over the checks";
        // Even the tool-missing case records one command under --force.
        EXPECT_EQ(forcedHost.runner.commands.size(), 1u);
    }
}

TEST(CliFlash, AdviceOnAnEspImageIsAWarningOnly) {
    FakeCliHost host;
    AddFiles(host);
    host.system.files["/work/fw.bin"] = std::string(0x2000, '\xFF'); // no image start byte
    host.runner.scripts.push_back({{"Hash of data verified.\n"}, RunResult::Exited(0)});
    const Result result = RunCli(host, FlashWords("ttgo"));
    // The image advice leaves the exit code at 0 and is sent with "blocking":false.
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find(R"("blocking":false)"), std::string::npos) << result.out;
}

// Without --json, the verdict and the port go to standard output. Stage names and the provisional
// cause, marked ">> ", go to standard error.
TEST(CliHuman, PutsTheVerdictAndCauseOnStandardOutputAndProgressOnStandardError) {
    FakeCliHost host;
    AddFiles(host);
    host.runner.scripts.push_back(
        {{"Writing | ################################################## | 100% 0.20s\n", kNotInSync},
         RunResult::Exited(1)});
    const Result result = RunCli(host, {"flash", "--board", "uno", "--port", "ttyUSB0", "blink.hex"});
    // Exit code 8, board not answering, from the not-in-sync text that follows a full Writing bar.
    EXPECT_EQ(result.code, 8);
    EXPECT_TRUE(result.out.starts_with("Upload failed\n")) << result.out;
    EXPECT_NE(result.out.find("/dev/ttyUSB0"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("Writing\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(">> "), std::string::npos) << "the provisional cause as soon as it is known";
}

TEST(CliHuman, RewritesOneProgressLineOnATerminal) {
    FakeCliHost host;
    AddFiles(host);
    host.terminal = true;
    host.runner.scripts.push_back(
        {{"Writing | #########################", "######################### | 100% 0.20s\n"},
         RunResult::Exited(0)});
    const Result result = RunCli(host, {"flash", "--board", "uno", "--port", "ttyUSB0", "blink.hex"});
    EXPECT_EQ(result.out, "Upload OK\n");
    // Each update starts with a carriage return and ends with the terminal code that clears the
    // rest of the line. The line gets its newline only at 100 %.
    EXPECT_NE(result.err.find("\rWriting 50 %\x1b[K\rWriting 100 %\x1b[K\n"), std::string::npos)
        << result.err;
}

TEST(CliHuman, EscapesInvalidUtf8InTheToolsWords) {
    FakeCliHost host;
    AddFiles(host);
    // The two pieces split a two-byte sequence, C3 then A9; joined again it passes through
    // unchanged, while the lone FF is written as \xFF.
    host.runner.scripts.push_back({{"caf\xC3", "\xA9 \xFF\n"}, RunResult::Exited(0)});
    const Result result =
        RunCli(host, {"flash", "--board", "uno", "--port", "ttyUSB0", "blink.hex", "--verbose"});
    EXPECT_NE(result.err.find("caf\xC3\xA9 \\xFF\n"), std::string::npos) << result.err;
}

struct UsageCase {
    std::vector<std::string> words;
    std::string says;
};

// Every refusal must give code 2, the reason on standard error, nothing on standard output and no
// tool run.
TEST(CliUsage, RefusesWhatItCannotRunWithCode2AndSaysWhy) {
    const UsageCase cases[] = {
        {{}, "Usage: trevanic-cli"},
        {{"burn"}, "unknown command \"burn\""},
        {{"flash", "--port", "ttyUSB0", "blink.hex"}, "--board is missing"},
        {{"flash", "--board", "mega", "--port", "ttyUSB0", "blink.hex"}, "unknown board \"mega\""},
        {{"flash", "--board", "uno", "blink.hex"}, "--port is missing"},
        {{"flash", "--board", "uno", "--port", "ttyUSB0"}, "FILE is missing"},
        {{"flash", "--board", "uno", "--port", "ttyUSB0", "a.hex", "b.hex"}, "more than one FILE"},
        {{"flash", "--board", "uno", "--port", "ttyUSB0", "a.hex", "--address", "0x1000"},
         "only for the ttgo"},
        {{"flash", "--board", "ttgo", "--port", "ttyUSB0", "a.bin", "--address", "0x1OOO"},
         "is not a number"},
        {{"flash", "--board", "uno", "--port"}, "--port needs a value"},
        {{"flash", "--board", "uno", "--port", "ttyUSB0", "a.hex", "--fast"}, "unknown option \"--fast\""},
        {{"flash", "--board", "uno", "--port", "ttyUSB0", "a.hex", "--json=yes"}, "--json takes no value"},
        {{"check", "--board", "uno", "--port", "ttyUSB0", "a.hex"}, "unknown option \"--port\""},
        {{"ports", "--verify"}, "unknown option \"--verify\""},
        {{"ports", "extra"}, "unexpected argument \"extra\""},
        {{"station", "a.hex"}, "--board is missing"},
        {{"station", "--board", "uno"}, "FILE is missing"},
        {{"station", "--board", "uno", "--port", "ttyUSB0", "a.hex"}, "unknown option \"--port\""},
        {{"station", "--board", "uno", "a.hex", "--verify", "--no-verify"}, "cannot both be given"},
        {{"station", "--board", "uno", "a.hex", "--expect"}, "--expect needs a value"},
        {{"flash", "--board", "uno", "--port", "ttyUSB0", "a.hex", "--records", "r"},
         "unknown option \"--records\""},
    };
    // Among the cases: "0x1OOO" has the letter O in place of zeros, --address goes only with the
    // ttgo, check and station take no --port, and --records belongs to the station alone.
    for (const auto& c : cases) {
        FakeCliHost host;
        AddFiles(host);
        const Result result = RunCli(host, c.words);
        EXPECT_EQ(result.code, 2) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.says;
        EXPECT_TRUE(host.runner.commands.empty());
    }
}

// The station verifies unless --no-verify is given. --records=/tmp/records shows that the
// NAME=VALUE form is read like two words.
TEST(CliArguments, TheStationVerifiesUnlessToldNot) {
    const auto plain = ParseArguments({"station", "--board", "uno", "a.hex"});
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_FALSE(plain.options->noVerify);
    const auto parsed =
        ParseArguments({"station", "--board", "uno", "a.hex", "--no-verify", "--expect", "ready",
                        "--slots-from", "/tmp/slots", "--records=/tmp/records", "--json"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->verb, Verb::Station);
    EXPECT_TRUE(parsed.options->noVerify);
    EXPECT_EQ(parsed.options->expect, "ready");
    EXPECT_EQ(parsed.options->slotsFrom, "/tmp/slots");
    EXPECT_EQ(parsed.options->records, "/tmp/records");
}

// The test host has no event loop to run a station on.
TEST(CliStation, AHostWithoutTimersSaysTheStationIsNotAvailable) {
    FakeCliHost host;
    AddFiles(host);
    const Result result = RunCli(host, {"station", "--board", "uno", "blink.hex"});
    // The code is 1, not the usage code 2: the words were fine, but this host cannot run a
    // station.
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("not available"), std::string::npos) << result.err;
}

// Board names are matched regardless of case, and also by index 0 to 2; "3" is no board.
TEST(CliArguments, TakesTheBoardByShortNameIndexOrTheWindowsName) {
    for (const auto& [name, board] : std::vector<std::pair<std::string, int>>{
             {"uno", 0}, {"UNO", 0}, {"0", 0}, {"nodemcu", 1}, {"1", 1}, {"ttgo", 2}, {"2", 2}}) {
        EXPECT_EQ(BoardNamed(name), board) << name;
    }
    EXPECT_EQ(BoardNamed("3"), std::nullopt);
    const auto parsed = ParseArguments({"flash", "--board=ttgo", "--port=COM3", "master_v2.bin"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    // Without --address, the address comes from the file name: a master_v file gets 0x1000, any
    // other file 0x0000.
    EXPECT_EQ(parsed.options->address, "0x1000") << "the window's default for a master_v file";
    EXPECT_EQ(ParseArguments({"flash", "--board", "ttgo", "--port", "COM3", "app.bin"}).options->address,
              "0x0000");
}

// Scripts read these numbers and words: they change only with a new major version.
TEST(CliHelp, PinsTheExitCodeTable) {
    const std::string help = HelpText();
    const auto table = help.find("Exit codes:\n");
    ASSERT_NE(table, std::string::npos);
    // Everything from "Exit codes:" to the end of the help is compared, so the table must be the
    // last thing in the help.
    EXPECT_EQ(help.substr(table), "Exit codes:\n"
                                  "0    written (and read back equal with --verify)\n"
                                  "1    failed for another reason\n"
                                  "2    usage: unknown command, option, board or a value missing\n"
                                  "3    file problem: missing, empty, unreadable, not for this board\n"
                                  "4    tool missing or not startable\n"
                                  "5    port not found\n"
                                  "6    permission denied on the port\n"
                                  "7    port busy\n"
                                  "8    board not answering\n"
                                  "9    wrong board or chip\n"
                                  "10   read-back differs from the file\n"
                                  "11   tool crashed\n"
                                  "12   expected text not seen (monitor)\n"
                                  "13   a device failed (station)\n"
                                  "130  cancelled (Ctrl+C, SIGTERM, a closed console)\n");
}

TEST(CliCheck, TouchesNoBoardAndEndsWithTheFirstBlockingCode) {
    FakeCliHost host;
    AddFiles(host);
    // The same host serves both runs, and neither starts the tool. A good file gives 0; fw.bin for
    // the Uno gives 3 with the file-not-for-board cause.
    EXPECT_EQ(RunCli(host, {"check", "--board", "uno", "blink.hex"}).code, 0);
    const Result bad = RunCli(host, {"check", "--board", "uno", "fw.bin", "--json"});
    EXPECT_EQ(bad.code, 3);
    EXPECT_NE(bad.LastLine().find(R"("cause":"file-not-for-board")"), std::string::npos) << bad.LastLine();
    EXPECT_TRUE(host.runner.commands.empty());
}

TEST(CliPorts, ListsThePortsInTheWindowsOrderWithTheirBoard) {
    FakeCliHost host;
    // The host gives ttyS0 first, but the output puts the USB port with ids ahead of it.
    host.ports = {{{"/dev/ttyS0", "", std::nullopt}, "", ""},
                  {{"/dev/ttyUSB0", "USB2.0-Serial", UsbIds{0x1A86, 0x7523}}, "", "1-1.2"}};
    const Result json = RunCli(host, {"ports", "--json"});
    EXPECT_EQ(json.code, 0);
    const auto lines = json.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The port is named without /dev/, ids come out as four lowercase hex digits (0x1A86 as
    // "1a86"), and ttyUSB0 gets a board name while ttyS0 gets none.
    EXPECT_TRUE(
        lines[0].starts_with(R"({"port":"ttyUSB0","description":"USB2.0-Serial","vid":"1a86","pid":"7523",)"
                             R"("serial":null,"location":"1-1.2","board":")"))
        << lines[0];
    // A port without ids has null vid, pid and location, while its empty description stays "".
    EXPECT_EQ(lines[1],
              R"({"port":"ttyS0","description":"","vid":null,"pid":null,"serial":null,"location":null,)"
              R"("board":null})");
    const Result human = RunCli(host, {"ports"});
    // The human list shows the port, the description and vid:pid in brackets, separated by two
    // spaces.
    EXPECT_TRUE(human.out.starts_with("ttyUSB0  USB2.0-Serial  [1a86:7523]")) << human.out;
}

} // namespace
} // namespace trevanic::cli
