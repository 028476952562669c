// SPDX-License-Identifier: MIT
#include "ui/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevanic {
namespace {

// Widens the decimal digits byte by byte into UTF-16, which works because digits are plain ASCII.
std::u16string ToU16(std::size_t number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// Windows' edit control wants CRLF line ends; Qt's document takes \n.
TerminalText WindowsText() {
    // Built with "\r\n", a TerminalText ends every line it writes with CRLF. A default-constructed
    // one ends lines with a bare "\n", as QtLineEndsAreBareNewlines shows.
    return TerminalText(u"\r\n");
}

// Keeps a copy of the text the way a console's text control does, from the changes alone.
class EditCopy {
public:
    // Mirrors a view that never receives the whole text. It first drops removedFromTop characters
    // from the front, then replaces everything from replaceFrom to the end with change.text.
    // Comparing this copy with Text() proves that each Change alone keeps such a view in step.
    void Apply(const TerminalText::Change& change) {
        text_.erase(0, change.removedFromTop);
        // A replaceFrom past the end would point into text the copy never had. ASSERT_LE returns
        // from Apply before std::u16string::replace could throw.
        ASSERT_LE(change.replaceFrom, text_.size());
        text_.replace(change.replaceFrom, std::u16string::npos, change.text);
    }
    const std::u16string& Text() const { return text_; }

private:
    std::u16string text_;
};

struct OutputCase {
    const char* name;
    std::vector<std::string> chunks;
    std::u16string shown;
};

// Each chunk goes to its own AppendOutput call, so several rows split a carriage-return overwrite
// or a UTF-8 sequence across calls. The last row is two adjacent literals so that \xFF does not
// swallow the b as a hex digit.
const OutputCase kOutputCases[] = {
    {"a carriage return overwrites the line", {"abc\rX"}, u"Xbc"},
    {"across pieces", {"12345\r", "ab\n"}, u"ab345\r\n"},
    {"a progress bar redrawn in place",
     {"[   ] 0%\r", "[#  ] 33%\r", "[###] 100%\n", "done"},
     u"[###] 100%\r\ndone"},
    {"CRLF from the tool is one line end", {"a\r\nb\r\n"}, u"a\r\nb\r\n"},
    {"a # run without a newline grows the line", {"Writing | ", "#", "##", "#"}, u"Writing | ####"},
    {"a two-byte character cut in two", {"\xC3", "\xA9t\xC3\xA9"}, u"\u00E9t\u00E9"},
    {"a three-byte character cut in three", {"ok \xE2", "\x9C", "\x93"}, u"ok \u2713"},
    {"a four-byte character cut after its first byte", {"\xF0", "\x9F\x94\x8C"}, u"\U0001F50C"},
    {"a byte that starts nothing",
     {"a\xFF"
      "b"},
     u"a\uFFFDb"},
};

TEST(TerminalText, ShowsOutputAsATerminalWould) {
    for (const auto& c : kOutputCases) {
        // A fresh text and copy for each row, so no row inherits an open line or a pending byte.
        TerminalText text = WindowsText();
        EditCopy edit;
        for (const auto& chunk : c.chunks)
            edit.Apply(text.AppendOutput(chunk));
        EXPECT_EQ(text.Text(), c.shown) << c.name;
        EXPECT_EQ(edit.Text(), c.shown) << c.name << ": the edit control's copy";
    }
}

TEST(TerminalText, ANoteStandsOnALineOfItsOwn) {
    TerminalText text = WindowsText();
    EditCopy edit;
    // Notes and tool output alternate here. The expected text shows that a note is placed above
    // the tool's unfinished line rather than splitting it.
    edit.Apply(text.AppendNote("avrdude -v"));
    edit.Apply(text.AppendOutput("Writing | ##"));
    edit.Apply(text.AppendNote("Cancelling"));
    edit.Apply(text.AppendOutput("more"));
    // The tool's open line stays whole below the note and goes on.
    const std::u16string expected = u"avrdude -v\r\nCancelling\r\nWriting | ##more";
    EXPECT_EQ(text.Text(), expected);
    EXPECT_EQ(edit.Text(), expected);
}

TEST(TerminalText, BreaksLinesLongerThanTheLimit) {
    TerminalText text = WindowsText();
    // 2 * kMaxLineLength + 5 x's with no newline: two full lines are broken off, and 5 x's stay on
    // the open line.
    text.AppendOutput(std::string(2 * TerminalText::kMaxLineLength + 5, 'x'));
    const std::u16string line(TerminalText::kMaxLineLength, u'x');
    EXPECT_EQ(text.Text(), line + u"\r\n" + line + u"\r\nxxxxx");
}

TEST(TerminalText, OldLinesFallOffTheTopInSmallAndInLargePieces) {
    // Chunk sizes from one line up to several thousand lines check trimming both in small steps
    // and in large pieces.
    for (const std::size_t linesPerChunk : {1u, 700u, 6000u}) {
        TerminalText text = WindowsText();
        EditCopy edit;
        const std::size_t total = TerminalText::kMaxLines + 1003;
        for (std::size_t line = 0; line < total;) {
            std::string chunk;
            for (std::size_t i = 0; i < linesPerChunk && line < total; ++i, ++line)
                chunk += "line " + std::to_string(line) + "\n";
            edit.Apply(text.AppendOutput(chunk));
        }
        const std::u16string shown = text.Text();
        // The open last line counts as one: 4999 finished lines stay.
        const std::size_t first = total - (TerminalText::kMaxLines - 1);
        // The first line ends at its first '\r', because WindowsText ends lines with "\r\n".
        EXPECT_EQ(shown.substr(0, shown.find(u'\r')), u"line " + ToU16(first)) << linesPerChunk;
        EXPECT_EQ(edit.Text(), shown) << linesPerChunk << " lines per piece";
    }
}

TEST(TerminalText, ANoteDoesNotCutALineTheToolIsStillWriting) {
    // Default-constructed, so line ends are bare "\n".
    TerminalText text;
    EditCopy edit;
    edit.Apply(text.AppendOutput("avrdude: stk500_getsync() attempt 1 of"));
    // Half of a tool line is open at this point. The two-line note goes above it, and the tool's
    // next chunk completes that same line.
    edit.Apply(text.AppendNote(">> The board does not answer.\n>> Check the port."));
    edit.Apply(text.AppendOutput(" 10: not in sync\n"));
    const std::u16string expected = u">> The board does not answer.\n>> Check the port.\navrdude: "
                                    u"stk500_getsync() attempt 1 of 10: not in sync\n";
    EXPECT_EQ(text.Text(), expected);
    EXPECT_EQ(edit.Text(), expected);
}

TEST(TerminalText, QtLineEndsAreBareNewlines) {
    TerminalText text;
    EditCopy edit;
    edit.Apply(text.AppendNote("avrdude -v"));
    // "\r\n" counts as one line end, and the lone "\r" returns to the start of the line, so "c"
    // overwrites "b".
    edit.Apply(text.AppendOutput("a\r\nb\rc"));
    EXPECT_EQ(text.Text(), u"avrdude -v\na\nc");
    EXPECT_EQ(edit.Text(), text.Text());
}

// In these rows each byte of a sequence that is not a character becomes one U+FFFD, so the count
// of bad bytes stays visible.
TEST(Utf16FromUtf8, ShowsWhatIsNoCharacterWithoutDroppingIt) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"plain", u"plain"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x94\x8C", u"\U0001F50C"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // an overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate half
        {"a\xE2\x9C", u"a\uFFFD\uFFFD"},         // cut short at the end
        {"\x80z", u"\uFFFDz"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Utf16FromUtf8(bytes), text) << bytes;
}

TEST(TerminalText, ClearStartsAfreshWithoutAHalfCharacter) {
    TerminalText text = WindowsText();
    // "\xC3" is held back as the start of an unfinished character; after Clear, "d" must not be
    // joined to it.
    text.AppendOutput("abc\xC3");
    text.Clear();
    text.AppendOutput("d");
    EXPECT_EQ(text.Text(), u"d");
}

} // namespace
} // namespace trevanic
