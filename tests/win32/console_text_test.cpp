// SPDX-License-Identifier: MIT
#include "win32/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevanic::win32 {
namespace {

// Keeps a copy of the text the way the console's edit control does, from the changes alone.
class EditCopy {
public:
    // Updates the copy as the edit control would be updated, in this order: first the
    // removedFromTop characters are dropped from the front, then everything from replaceFrom to
    // the end is replaced. replaceFrom is measured after that trim.
    void Apply(const ConsoleText::Change& change) {
        text_.erase(0, change.removedFromTop);
        // Inside a void helper, ASSERT only returns from Apply and marks the test failed. Without
        // the check, a replaceFrom past the end would make replace throw std::out_of_range.
        ASSERT_LE(change.replaceFrom, text_.size());
        text_.replace(change.replaceFrom, std::wstring::npos, change.text);
    }
    const std::wstring& Text() const { return text_; }

private:
    std::wstring text_;
};

struct OutputCase {
    const char* name;
    std::vector<std::string> chunks;
    std::wstring shown;
};

// Chunks are fed one at a time. A bare carriage return goes back to the line's start, so later
// characters overwrite it, and a character split across chunks is joined. For example, "12345\r"
// then "ab\n" gives "ab345" and a CRLF.
const OutputCase kOutputCases[] = {
    {"a carriage return overwrites the line", {"abc\rX"}, L"Xbc"},
    {"across pieces", {"12345\r", "ab\n"}, L"ab345\r\n"},
    {"a progress bar redrawn in place",
     {"[   ] 0%\r", "[#  ] 33%\r", "[###] 100%\n", "done"},
     L"[###] 100%\r\ndone"},
    {"CRLF from the tool is one line end", {"a\r\nb\r\n"}, L"a\r\nb\r\n"},
    {"a # run without a newline grows the line", {"Writing | ", "#", "##", "#"}, L"Writing | ####"},
    {"a two-byte character cut in two", {"\xC3", "\xA9t\xC3\xA9"}, L"\u00E9t\u00E9"},
    {"a three-byte character cut in three", {"ok \xE2", "\x9C", "\x93"}, L"ok \u2713"},
    {"a four-byte character cut after its first byte", {"\xF0", "\x9F\x94\x8C"}, L"\U0001F50C"},
    {"a byte that starts nothing",
     {"a\xFF"
      "b"},
     L"a\uFFFDb"},
};

TEST(ConsoleText, ShowsOutputAsATerminalWould) {
    for (const auto& c : kOutputCases) {
        ConsoleText text;
        EditCopy edit;
        // Both the whole text and the copy rebuilt only from the changes must match, so the
        // changes must describe every edit exactly.
        for (const auto& chunk : c.chunks)
            edit.Apply(text.AppendOutput(chunk));
        EXPECT_EQ(text.Text(), c.shown) << c.name;
        EXPECT_EQ(edit.Text(), c.shown) << c.name << ": the edit control's copy";
    }
}

TEST(ConsoleText, ANoteStandsOnALineOfItsOwn) {
    ConsoleText text;
    EditCopy edit;
    edit.Apply(text.AppendNote(L"avrdude -v"));
    edit.Apply(text.AppendOutput("Writing | ##"));
    edit.Apply(text.AppendNote(L"Cancelling"));
    edit.Apply(text.AppendOutput("more"));
    const std::wstring expected = L"avrdude -v\r\nWriting | ##\r\nCancelling\r\nmore";
    EXPECT_EQ(text.Text(), expected);
    EXPECT_EQ(edit.Text(), expected);
}

TEST(ConsoleText, BreaksLinesLongerThanTheLimit) {
    ConsoleText text;
    // With a line of 2 × limit + 5 characters, the text is broken into two full lines and a tail
    // of 5 characters.
    text.AppendOutput(std::string(2 * ConsoleText::kMaxLineLength + 5, 'x'));
    const std::wstring line(ConsoleText::kMaxLineLength, L'x');
    EXPECT_EQ(text.Text(), line + L"\r\n" + line + L"\r\nxxxxx");
}

TEST(ConsoleText, OldLinesFallOffTheTopInSmallAndInLargePieces) {
    // Feeding 1, 700 or 6000 lines per chunk makes the trimming happen in small steps or in large
    // cuts, and each way must agree with the edit copy.
    for (const std::size_t linesPerChunk : {1u, 700u, 6000u}) {
        ConsoleText text;
        EditCopy edit;
        const std::size_t total = ConsoleText::kMaxLines + 1003;
        for (std::size_t line = 0; line < total;) {
            std::string chunk;
            for (std::size_t i = 0; i < linesPerChunk && line < total; ++i, ++line)
                chunk += "line " + std::to_string(line) + "\n";
            edit.Apply(text.AppendOutput(chunk));
        }
        const std::wstring shown = text.Text();
        // The open last line counts as one: 4999 finished lines stay.
        const std::size_t first = total - (ConsoleText::kMaxLines - 1);
        // The first line is the text up to the '\r' of its CRLF.
        EXPECT_EQ(shown.substr(0, shown.find(L'\r')), L"line " + std::to_wstring(first)) << linesPerChunk;
        EXPECT_EQ(edit.Text(), shown) << linesPerChunk << " lines per piece";
    }
}

TEST(ConsoleText, ClearStartsAfreshWithoutAHalfCharacter) {
    ConsoleText text;
    // The output ends with the start of an unfinished character. Clear must drop it, or it would
    // join with the "d" that follows.
    text.AppendOutput("abc\xC3");
    text.Clear();
    text.AppendOutput("d");
    EXPECT_EQ(text.Text(), L"d");
}

} // namespace
} // namespace trevanic::win32
