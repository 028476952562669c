// SPDX-License-Identifier: MIT
#include "avrdude_write_log.h"
#include "fakes/esptool_recordings.h"
#include "upload/tool_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace trevanic {

// gtest prints a Progress through this in failures. It shows the caption, then the raw stage
// number, percent and file, because the caption hides a percent of -1 and a file below 2.
void PrintTo(const Progress& p, std::ostream* os) {
    *os << ProgressCaption(p) << " {stage " << static_cast<int>(p.stage) << ", " << p.percent << " %, file "
        << p.file << "}";
}

namespace {

// Shorthand for a Progress. percent defaults to -1, which captions show as no percent, and file to
// 0, so P(Stage::Connecting) is {Connecting, -1, 0}.
Progress P(Stage stage, int percent = -1, int file = 0) {
    return {stage, percent, file};
}

// Builds a bar of count '#' characters; count is cast because this std::string constructor takes a
// size_t.
std::string Hashes(int count) {
    return std::string(static_cast<std::size_t>(count), '#');
}

// One chunk of output and the progress expected once it has been fed.
struct Step {
    // A piece of tool output, which may end mid-line, mid-number or mid-character.
    std::string chunk;
    // The whole Progress after this chunk, compared through Progress's equality.
    Progress expected;
};

struct OutputCase {
    const char* name;
    // Selects which tool's output the interpreter parses.
    ToolKind tool;
    // Passed to the interpreter. In a verify run, a Reading bar after the signature counts as
    // Verifying, as the VerifyRunOfAvrdude rows show.
    bool verifyRun;
    std::vector<Step> steps;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ToolOutputTest, FollowsStageAndPercent) {
    // One interpreter serves the whole row, so each step sees the state left by the chunks before
    // it.
    ToolOutputInterpreter interpreter(GetParam().tool, GetParam().verifyRun);
    for (const auto& step : GetParam().steps) {
        const Progress before = interpreter.Current();
        const bool changed = interpreter.Feed(step.chunk);
        EXPECT_EQ(interpreter.Current(), step.expected) << "after " << ::testing::PrintToString(step.chunk);
        // Feed must return true exactly when Current() changed, so a chunk that moves nothing,
        // such as noise or a percent that may not fall, must return false.
        EXPECT_EQ(changed, before != interpreter.Current())
            << "after " << ::testing::PrintToString(step.chunk);
    }
}

// A finished write bar: 50 '#' make 100 %, so each '#' adds 2 %.
const std::string kFullWriteBar = "Writing | " + Hashes(50) + " | 100% 0.56s\n\n";

// A partial line stays Starting and its newline brings Connecting, but the ioctl noise line does
// not count as a line. A bar opens at 0 %, and each '#' adds 2, so five give 10, ten give 20, and
// 60 stop at 100. A Reading bar before any write is the signature read, one after a finished write
// is Verifying, and "done.  Thank you." is Done with either program name. Dashes of a failing bar,
// an error line or stray '#' after a broken bar keep the percent, and a second Writing bar never
// lowers it.
INSTANTIATE_TEST_SUITE_P(
    Avrdude, ToolOutputTest,
    ::testing::Values(
        OutputCase{"AnyLineMeansConnecting",
                   ToolKind::Avrdude,
                   false,
                   {{"avrdude: Vers", P(Stage::Starting)}, {"ion 7.1\n", P(Stage::Connecting)}}},
        OutputCase{
            "PseudoTerminalNoiseIsIgnored",
            ToolKind::Avrdude,
            false,
            {{"avrdude ser_set_dtr_rts() OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device\n",
              P(Stage::Starting)}}},
        OutputCase{
            "SignatureReadThenWrite",
            ToolKind::Avrdude,
            false,
            {{"avrdude: AVR device initialized and ready to accept instructions\n\nReading | ",
              P(Stage::Reading, 0)},
             {"#####", P(Stage::Reading, 10)},
             {Hashes(45) + " | 100% 0.00s\n\navrdude: Device signature = 0x1e950f\n", P(Stage::Reading, 100)},
             {"avrdude: writing flash (924 bytes):\n\nWriting | ", P(Stage::Writing, 0)},
             {"#", P(Stage::Writing, 2)},
             {"#", P(Stage::Writing, 4)}}},
        OutputCase{
            "ReadAfterWriteIsVerifying",
            ToolKind::Avrdude,
            false,
            {{kFullWriteBar, P(Stage::Writing, 100)},
             {"avrdude: 924 bytes of flash written\n\nReading | ###", P(Stage::Verifying, 6)},
             {Hashes(47) + " | 100% 0.41s\n\n", P(Stage::Verifying, 100)},
             {"avrdude: 924 bytes of flash verified\n\navrdude done.  Thank you.\n\n", P(Stage::Done, 100)}}},
        OutputCase{"WindowsLineEndsAndProgramName",
                   ToolKind::Avrdude,
                   false,
                   {{"\r\nWriting | " + Hashes(10), P(Stage::Writing, 20)},
                    {Hashes(40) + " | 100% 0.56s\r\n\r\n", P(Stage::Writing, 100)},
                    {"avrdude.exe done.  Thank you.\r\n", P(Stage::Done, 100)}}},
        OutputCase{"FailingBarKeepsWhatWasDone",
                   ToolKind::Avrdude,
                   false,
                   {{"Writing | " + Hashes(10), P(Stage::Writing, 20)},
                    {std::string(40, '-') + " | 20% 0.31s\n", P(Stage::Writing, 20)},
                    {"avrdude: stk500_recv(): programmer is not responding\n", P(Stage::Writing, 20)}}},
        OutputCase{
            "BarThatStopsEarly",
            ToolKind::Avrdude,
            false,
            {{"Writing | " + Hashes(7), P(Stage::Writing, 14)},
             {"\navrdude: stk500_paged_write(): (a) protocol error\n" + Hashes(3), P(Stage::Writing, 14)}}},
        OutputCase{"HashesBeyondAFullBarStayAtHundred",
                   ToolKind::Avrdude,
                   false,
                   {{"Writing | " + Hashes(60), P(Stage::Writing, 100)}}},
        OutputCase{"SecondBarOfAStageDoesNotGoBack",
                   ToolKind::Avrdude,
                   false,
                   {{kFullWriteBar, P(Stage::Writing, 100)}, {"Writing | ##", P(Stage::Writing, 100)}}},
        // Reading the flash back for a comparison: avrdude 6.x reads the signature in a bar of its
        // own first; 7.x reads it silently.
        OutputCase{
            "VerifyRunOfAvrdude6",
            ToolKind::Avrdude,
            true,
            {{"Reading | " + Hashes(50) + " | 100% 0.00s\n\n", P(Stage::Reading, 100)},
             {"avrdude: Device signature = 0x1e950f (probably m328p)\n", P(Stage::Reading, 100)},
             {"avrdude: verifying flash memory against blink.hex:\navrdude: reading on-chip flash data:\n\n"
              "Reading | #",
              P(Stage::Verifying, 2)}}},
        OutputCase{"VerifyRunOfAvrdude7",
                   ToolKind::Avrdude,
                   true,
                   {{"avrdude: device signature = 0x1e950f (probably m328p)\n\nReading | ##",
                     P(Stage::Verifying, 4)}}},
        OutputCase{"SameOutputInAWriteRunIsTheSignatureRead",
                   ToolKind::Avrdude,
                   false,
                   {{"avrdude: device signature = 0x1e950f (probably m328p)\n\nReading | ##",
                     P(Stage::Reading, 4)}}}));

// Version 4 reports "(N %)" on "Writing at" lines, and each "Compressed" line starts the next
// image, so file goes from 1 to 2 and the percent restarts at 14. Version 5 prints a bar whose
// decimal percent is cut to a whole number: 17.2 gives 17 and 99.9 gives 99, and nothing is taken
// until the "%" arrives. Within an image a lower percent is ignored, and so is any percent outside
// a "Writing" line. Done needs every written image's "Hash of data verified." before "Leaving..."
// or the reset line.
INSTANTIATE_TEST_SUITE_P(
    Esptool, ToolOutputTest,
    ::testing::Values(
        OutputCase{
            "Version4WithTwoImages",
            ToolKind::Esptool,
            false,
            {{"esptool.py v4.5.1\nSerial port /dev/ttyUSB0\n", P(Stage::Starting)},
             {"Connecting.", P(Stage::Connecting)},
             {"..._____....\nChip is ESP32-D0WD-V3 (revision v3.0)\n", P(Stage::Connecting)},
             {"Compressed 17568 bytes to 11454...\nWriting at 0x00001000... (50 %)\n",
              P(Stage::Writing, 50, 1)},
             {"Writing at 0x00001000... (100 %)\nWrote 17568 bytes (11454 compressed) at 0x00001000 in 0.5 "
              "seconds (effective 281.1 kbit/s)...\nHash of data verified.\n",
              P(Stage::Writing, 100, 1)},
             {"Compressed 203056 bytes to 113567...\nWriting at 0x00010000... (14 %)\n",
              P(Stage::Writing, 14, 2)},
             {"Writing at 0x00010000... (100 %)\nWrote 203056 bytes (113567 compressed) at 0x00010000 in 2.9 "
              "seconds (effective 560.1 kbit/s)...\nHash of data verified.\n\n",
              P(Stage::Writing, 100, 2)},
             {"Leaving...\n", P(Stage::Done, 100)},
             {"Hard resetting via RTS pin...\n", P(Stage::Done, 100)}}},
        OutputCase{"Version5BarRewrittenWithCarriageReturns",
                   ToolKind::Esptool,
                   false,
                   {{"Connecting....\n", P(Stage::Connecting)},
                    {"\rWriting at 0x00010000 [=====>      ]  17.2% 49152/285000 bytes... ",
                     P(Stage::Writing, 17, 1)},
                    {"\rWriting at 0x00010000 [==========> ]  99.9% 284672/285000 bytes... ",
                     P(Stage::Writing, 99, 1)},
                    {"\rWriting at 0x00010000 [============] 100.0% 285000/285000 bytes... \n",
                     P(Stage::Writing, 100, 1)},
                    {"Wrote 285000 bytes (160000 compressed) at 0x00010000 in 3.5 seconds (654.3 kbit/s).\n"
                     "Hash of data verified.\n\nHard resetting via RTS pin...\n",
                     P(Stage::Done, 100)}}},
        OutputCase{"Version5BarSplitInsideANumberAndACharacter",
                   ToolKind::Esptool,
                   false,
                   {{"Writing at 0x00010000 [\xe2\x96", P(Stage::Starting)},
                    {"\x88\xe2\x96\x88    ]  4", P(Stage::Starting)},
                    {"2.5", P(Stage::Starting)},
                    {"% 1/2 bytes...", P(Stage::Writing, 42, 1)}}},
        OutputCase{"PercentNeverGoesBackWithinAnImage",
                   ToolKind::Esptool,
                   false,
                   {{"Writing at 0x00010000... (30 %)\n", P(Stage::Writing, 30, 1)},
                    {"Writing at 0x00014000... (20 %)\n", P(Stage::Writing, 30, 1)}}},
        OutputCase{"PercentOutsideAWritingLineIsIgnored",
                   ToolKind::Esptool,
                   false,
                   {{"Connecting...\nStub running... 40 %\n", P(Stage::Connecting)}}},
        OutputCase{"NoDoneWithoutTheHashCheck",
                   ToolKind::Esptool,
                   false,
                   {{"Writing at 0x00010000... (100 %)\nWrote 1024 bytes at 0x00010000 in 0.1 seconds\n",
                     P(Stage::Writing, 100, 1)},
                    {"Leaving...\nHard resetting via RTS pin...\n", P(Stage::Writing, 100, 1)}}},
        OutputCase{"NoDoneWhenALaterImageWasNotChecked",
                   ToolKind::Esptool,
                   false,
                   {{"Writing at 0x00001000... (100 %)\nWrote 17568 bytes at 0x00001000 in 0.5 seconds\n"
                     "Hash of data verified.\n",
                     P(Stage::Writing, 100, 1)},
                    {"Writing at 0x00010000... (100 %)\nWrote 1024 bytes at 0x00010000 in 0.1 seconds\n",
                     P(Stage::Writing, 100, 2)},
                    {"Leaving...\nHard resetting via RTS pin...\n", P(Stage::Writing, 100, 2)}}},
        OutputCase{"UploadPyForEsp8266",
                   ToolKind::EspUploadPy,
                   false,
                   {{"esptool.py v3.0\nSerial port COM3\nConnecting....\n", P(Stage::Connecting)},
                    {"Chip is ESP8266EX\nWriting at 0x00000000... (7 %)\r\n", P(Stage::Writing, 7, 1)}}}));

// The stages and percents of the real run, in order: one state per '#'.
std::vector<Progress> EveryStateOfTheRealRun() {
    // A byte-by-byte feed of the recorded avrdude run must pass these states. They are Starting
    // and Connecting, then Writing and Verifying each from 0 to 100 in steps of 2, then Done. Each
    // bar gives 51 states, the open bar plus one per '#', so there are 105 in all.
    std::vector<Progress> states{P(Stage::Starting), P(Stage::Connecting)};
    for (const Stage stage : {Stage::Writing, Stage::Verifying}) {
        for (int percent = 0; percent <= 100; percent += 2)
            states.push_back(P(stage, percent));
    }
    states.push_back(P(Stage::Done, 100));
    return states;
}

// Each chunk size splits the output at other places: inside bars, words and line ends.
TEST(RealAvrdudeRunTest, EveryChunkSizeGivesTheSameStatesInOrder) {
    // The recorded output of one complete avrdude run that writes and then verifies.
    const std::string_view log = testing::kAvrdude71WriteLog;
    const std::vector<Progress> expected = EveryStateOfTheRealRun();
    // Sizes run from one byte up to the whole log in a single chunk, so every split point is
    // tried.
    for (std::size_t size = 1; size <= log.size(); ++size) {
        // A fresh interpreter for each size, so no state carries over.
        ToolOutputInterpreter interpreter(ToolKind::Avrdude);
        // seen starts with the initial state and gains one entry for each Feed that reports a
        // change.
        std::vector<Progress> seen{interpreter.Current()};
        for (std::size_t at = 0; at < log.size(); at += size) {
            if (interpreter.Feed(log.substr(at, size)))
                seen.push_back(interpreter.Current());
        }
        // Seen states are the expected ones, in order, some skipped when a chunk holds several.
        auto next = expected.begin();
        for (const auto& state : seen) {
            // Searching on from the last match, not from the start, makes any state out of order
            // fail. States skipped inside one large chunk are still allowed.
            next = std::find(next, expected.end(), state);
            ASSERT_NE(next, expected.end())
                << "chunk size " << size << ": " << ::testing::PrintToString(state);
        }
        // Whatever the split, the run must end Done at 100 %.
        EXPECT_EQ(seen.back(), P(Stage::Done, 100)) << "chunk size " << size;
        // Only one-byte chunks deliver each '#' on its own, so only they must show every expected
        // state.
        if (size == 1) {
            EXPECT_EQ(seen, expected);
        }
    }
}

// Where each recorded run of the real esptool leaves the status: only a write whose hash was
// verified is Done, and the percent only ever rises, however the output is split.
TEST(RealEspRunTest, EachRecordedRunEndsAtItsStage) {
    // A failed hash check or a stopped run ends Writing at 100 % of image 1, never Done. Runs that
    // never reach the chip end at Connecting, and the helpers-missing run never gets past
    // Starting.
    const struct {
        const testing::ToolRecording& recording;
        Progress end;
    } cases[] = {
        {testing::kESP32Ok, P(Stage::Done, 100)},
        {testing::kESP32Empty, P(Stage::Connecting)},
        {testing::kESP32Silent, P(Stage::Connecting)},
        {testing::kESP32WrongBootMode, P(Stage::Connecting)},
        {testing::kESP32MD5Mismatch, P(Stage::Writing, 100, 1)},
        {testing::kESP32Stopped, P(Stage::Writing, 100, 1)},
        {testing::kNodeMcuOk, P(Stage::Done, 100)},
        {testing::kNodeMcuEmpty, P(Stage::Connecting)},
        {testing::kNodeMcuSilent, P(Stage::Connecting)},
        {testing::kNodeMcuMD5Mismatch, P(Stage::Writing, 100, 1)},
        {testing::kNodeMcuStopped, P(Stage::Writing, 100, 1)},
        {testing::kNodeMcuHelpersMissing, P(Stage::Starting)},
    };
    for (const auto& c : cases) {
        const std::string_view output = c.recording.output;
        // Recordings whose names begin with "esp32" are fed as esptool output, and all others as
        // upload.py output.
        const ToolKind tool =
            c.recording.name.starts_with("esp32") ? ToolKind::Esptool : ToolKind::EspUploadPy;
        // Chunks of 1, 5 and 80 bytes, and the whole output at once, must all end in the same
        // state.
        for (const std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{80}, output.size()}) {
            ToolOutputInterpreter interpreter(tool);
            // percent starts below any real value, so the first Writing state passes. After that,
            // each Writing state must be at least the last one seen.
            int percent = -1;
            for (std::size_t at = 0; at < output.size(); at += size) {
                interpreter.Feed(output.substr(at, size));
                if (interpreter.Current().stage == Stage::Writing) {
                    EXPECT_GE(interpreter.Current().percent, percent) << c.recording.name;
                    percent = interpreter.Current().percent;
                }
            }
            EXPECT_EQ(interpreter.Current(), c.end) << c.recording.name << ", chunks of " << size;
        }
    }
}

// A percent of -1 drops the " %". File 0 and file 1 show no number, while file 2 and up give
// "Writing 2: 42 %" or, without a percent, "Writing 3". Done hides its 100.
TEST(ProgressCaptionTest, NamesTheStageThePercentAndLaterImages) {
    const struct {
        Progress progress;
        std::string caption;
    } cases[] = {
        {P(Stage::Starting), "Starting"},
        {P(Stage::Connecting), "Connecting"},
        {P(Stage::Reading), "Reading"},
        {P(Stage::Reading, 40), "Reading 40 %"},
        {P(Stage::Writing, 0), "Writing 0 %"},
        {P(Stage::Writing, 42), "Writing 42 %"},
        {P(Stage::Writing, 42, 1), "Writing 42 %"},
        {P(Stage::Writing, 42, 2), "Writing 2: 42 %"},
        {P(Stage::Writing, -1, 3), "Writing 3"},
        {P(Stage::Verifying, 10), "Verifying 10 %"},
        {P(Stage::Done, 100), "Done"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressCaption(c.progress), c.caption);
}

// Index 0 is avrdude, 1 upload.py and 2 esptool; -1 and 3 lie outside that range and fall back to
// Avrdude.
TEST(ToolKindTest, FollowsTheBoardIndex) {
    EXPECT_EQ(ToolKindOf(0), ToolKind::Avrdude);
    EXPECT_EQ(ToolKindOf(1), ToolKind::EspUploadPy);
    EXPECT_EQ(ToolKindOf(2), ToolKind::Esptool);
    EXPECT_EQ(ToolKindOf(-1), ToolKind::Avrdude);
    EXPECT_EQ(ToolKindOf(3), ToolKind::Avrdude);
}

} // namespace
} // namespace trevanic
