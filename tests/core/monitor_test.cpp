// SPDX-License-Identifier: MIT
#include "monitor/expect_check.h"
#include "monitor/line_assembler.h"
#include "monitor/monitor_options.h"
#include "monitor/serial_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevanic {
namespace {

using Lines = std::vector<std::string>;

// --- lines out of pieces split anywhere ---------------------------------------------------------

TEST(LineAssemblerTest, EndsLinesAtEachLineEndWhereverThePiecesSplit) {
    // Each case feeds its chunks in order to one fresh assembler; every line any Feed call returns
    // is gathered, and the ending line marks are dropped. For example, "lf cr is two ends" gives
    // "a", then an empty line between the LF and the CR, then "b".
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        Lines lines;
        Lines rest; // what Finish hands over
    } cases[] = {
        {"newline", {"boot\nready\n"}, {"boot", "ready"}, {}},
        {"crlf", {"boot\r\nready\r\n"}, {"boot", "ready"}, {}},
        {"crlf split between pieces", {"boot\r", "\nready\r", "\n"}, {"boot", "ready"}, {}},
        {"lone cr", {"a\rb\r"}, {"a", "b"}, {}},
        {"empty lines kept", {"a\n\n\r\n\r\rb\n"}, {"a", "", "", "", "", "b"}, {}},
        {"lf cr is two ends", {"a\n\rb\n"}, {"a", "", "b"}, {}},
        {"byte by byte", {"h", "i", "\r", "\n", "!"}, {"hi"}, {"!"}},
        {"unfinished line waits", {"temp=2", "1.5"}, {}, {"temp=21.5"}},
        {"invalid bytes stay as they came", {"\xff\xfe ok\n"}, {"\xff\xfe ok"}, {}},
        {"zero bytes stay", {std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}, {}},
    };
    // A new assembler for each case, so that a tail left unfinished by one case cannot join the
    // first line of the next.
    for (const auto& c : cases) {
        LineAssembler assembler;
        Lines lines;
        for (const auto& chunk : c.chunks)
            for (auto& line : assembler.Feed(chunk))
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        // Finish hands over the bytes after the last line end. In "byte by byte", "h", "i", "\r"
        // and "\n" complete "hi", and only "!" is left for Finish.
        EXPECT_EQ(assembler.Finish(), c.rest) << c.name;
    }
}

TEST(LineAssemblerTest, ALineWithoutEndIsCutSoTheMemoryStaysBounded) {
    LineAssembler assembler;
    // The flood is 2 × kMaxLineLength + 10 bytes with no line end, so it must be cut twice and
    // leave 10 bytes over.
    const std::string flood(LineAssembler::kMaxLineLength * 2 + 10, 'x');
    const Lines lines = assembler.Feed(flood);
    // Both cut pieces come back from Feed at once. The last 10 bytes stay held until Finish,
    // because they are still under the limit.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), LineAssembler::kMaxLineLength);
    EXPECT_EQ(assembler.Finish(), Lines{std::string(10, 'x')});
}

// --- the expect check ---------------------------------------------------------------------------

struct Piece {
    std::string bytes;
    // The time passed to Feed with these bytes. On a find, the result reports the time of the
    // piece that completed the text.
    double at;
};

TEST(ExpectCheckTest, FindsTheTextWithinTheLimitAcrossPieces) {
    // Every check waits at most 10 seconds. A piece that arrives at exactly 10 still counts, while
    // "o" at 10.1 comes too late. "Grüße" is split inside its multi-byte letters, and it matches
    // only once the bytes join up.
    const struct {
        const char* name;
        std::string text;
        std::vector<Piece> pieces;
        std::optional<double> foundAt; // nothing: still waiting after the pieces
    } cases[] = {
        {"in one piece", "READY", {{"boot\r\nREADY\r\n", 1.3}}, 1.3},
        {"split between pieces", "READY", {{"boot RE", 0.5}, {"A", 0.6}, {"DY", 0.7}}, 0.7},
        {"across a line end", "a\r\nb", {{"a\r", 0.1}, {"\nb", 0.2}}, 0.2},
        {"not there", "READY", {{"boot\r\nREADX\r\n", 1}}, std::nullopt},
        {"case counts", "READY", {{"ready", 1}}, std::nullopt},
        {"letters beyond ASCII",
         "Grüße",
         {{"Gr\xc3", 0.2},
          {"\xbc\xc3\x9f"
           "e",
           0.3}},
         0.3},
        {"just at the limit", "go", {{"go", 10}}, 10},
        {"too late", "go", {{"g", 9.9}, {"o", 10.1}}, std::nullopt},
        {"only the earlier pieces' tail is kept", "abc", {{"ab", 1}, {"xc", 2}}, std::nullopt},
    };
    // Feed returns a result only on the call that decides; the other calls give nothing. So the
    // last result returned is kept.
    for (const auto& c : cases) {
        ExpectCheck check(c.text, 10);
        std::optional<ExpectResult> result;
        for (const auto& piece : c.pieces)
            if (auto r = check.Feed(piece.bytes, piece.at))
                result = r;
        if (c.foundAt) {
            ASSERT_TRUE(result) << c.name;
            EXPECT_TRUE(result->found) << c.name;
            EXPECT_DOUBLE_EQ(result->seconds, *c.foundAt) << c.name;
        } else {
            // With no find, either nothing was decided yet or the decision was not-found; both
            // pass.
            EXPECT_TRUE(!result || !result->found) << c.name;
        }
    }
}

TEST(ExpectCheckTest, DecidesOnceAndGivingUpAfterAFindChangesNothing) {
    ExpectCheck check("READY", 10);
    // Before any decision Feed returns nothing, and once it has decided, later Feed and GiveUp
    // calls return nothing too.
    EXPECT_FALSE(check.Feed("boot", 0.1));
    const auto found = check.Feed("READY", 0.4);
    ASSERT_TRUE(found);
    EXPECT_FALSE(check.Feed("READY", 0.5));
    EXPECT_FALSE(check.GiveUp());

    ExpectCheck silent("READY", 2.5);
    const auto notSeen = silent.GiveUp();
    ASSERT_TRUE(notSeen);
    // Giving up reports not-found, the text, and the limit itself as both the elapsed seconds and
    // the limit.
    EXPECT_EQ(*notSeen, (ExpectResult{false, "READY", 2.5, 2.5}));
    EXPECT_FALSE(silent.Feed("READY", 0.1)); // decided: a late text does not turn it around
}

TEST(ExpectCheckTest, TheSentencesBesideTheVerdict) {
    // The found time is rounded to one decimal and a trailing zero is dropped: 1.26 gives "1.3"
    // and 0.04 gives "0". A not-found sentence names the limit instead.
    EXPECT_EQ(ExpectSentence({true, "READY", 1.26, 10}), "Started: found \"READY\" after 1.3 s");
    EXPECT_EQ(ExpectSentence({true, "READY", 0.04, 10}), "Started: found \"READY\" after 0 s");
    EXPECT_EQ(ExpectSentence({false, "READY", 10, 10}), "Not started: \"READY\" not seen within 10 s");
    EXPECT_EQ(ExpectSentence({false, "v2", 2.5, 2.5}), "Not started: \"v2\" not seen within 2.5 s");
}

// --- the settings rule --------------------------------------------------------------------------

TEST(MonitorOptionsTest, StoredValuesAreTakenAndUnknownOnesFallBack) {
    // The monitor flag, rate and seconds come in as stored strings. Each one that does not parse
    // exactly, or lies out of range, falls back on its own. "1 " and "yes" turn the monitor off,
    // "115201" is not an offered rate and gives 115200, and seconds must be above 0 and at most
    // 3600.
    const struct {
        const char* monitor;
        const char* rate;
        const char* seconds;
        MonitorOptions expected;
    } cases[] = {
        {"", "", "", {false, 115200, "", 10}},
        {"1", "74880", "2.5", {true, 74880, "", 2.5}},
        {"0", "9600", "30", {false, 9600, "", 30}},
        {"yes", "115201", "0", {false, 115200, "", 10}},
        {"1 ", "300", "-1", {false, 115200, "", 10}},
        {"1", "115200 ", "nan", {true, 115200, "", 10}},
        {"1", "0x1C200", "3601", {true, 115200, "", 10}},
        {"1", "921600", "3600", {true, 921600, "", 3600}},
        {"1", "-9600", "1e400", {true, 115200, "", 10}},
    };
    for (const auto& c : cases) {
        // The third argument is the expect text; it is left empty here and tested below.
        EXPECT_EQ(MonitorOptionsFromSettings(c.monitor, c.rate, "", c.seconds), c.expected)
            << c.monitor << " / " << c.rate << " / " << c.seconds;
    }
    // The expect text is taken exactly as stored, with spaces, punctuation and letters beyond
    // ASCII.
    EXPECT_EQ(MonitorOptionsFromSettings("1", "", "Hello, wörld", "").expectText, "Hello, wörld");
}

TEST(MonitorOptionsTest, TheRatesOfferedIncludeTheEspBootRate) {
    // The offered rates are copied into a vector so that they are compared in order.
    const std::vector<int> rates(MonitorRates().begin(), MonitorRates().end());
    EXPECT_EQ(rates, (std::vector<int>{9600, 19200, 38400, 57600, 74880, 115200, 230400, 460800, 921600}));
}

TEST(MonitorOptionsTest, EachBoardIsResetItsOwnWay) {
    // The argument is the board's index.
    EXPECT_EQ(ResetKindFor(0), ResetKind::DtrPulse);      // Uno/Nano
    EXPECT_EQ(ResetKindFor(1), ResetKind::EspNormalBoot); // NodeMCU
    EXPECT_EQ(ResetKindFor(2), ResetKind::EspNormalBoot); // TTGO
}

} // namespace
} // namespace trevanic
