// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace trevanic {

// The console's log as a terminal would show it, for both programs to draw: output arrives as raw
// UTF-8 pieces split anywhere (a byte that starts no character shows as U+FFFD), a carriage return
// goes back to the start of the line, a line longer than the limit is broken, and old lines fall
// off the top so that a tool flooding its output cannot fill the memory. The text is UTF-16, as
// both programs' text controls count it, with the line end the control wants.
class TerminalText {
public:
    static constexpr std::size_t kMaxLines = 5000;
    static constexpr std::size_t kMaxLineLength = 1024;

    // How to bring a copy of the text up to date: cut removedFromTop characters from the start,
    // then replace everything from replaceFrom (counted after the cut) to the end with text.
    struct Change {
        std::size_t removedFromTop = 0;
        std::size_t replaceFrom = 0;
        std::u16string text;

        bool operator==(const Change&) const = default;
    };

    explicit TerminalText(std::u16string_view lineEnd = u"\n") : lineEnd_(lineEnd) {}

    void Clear();
    Change AppendOutput(std::string_view utf8);
    // A line of the program's own, on a line of its own above the line the tool is still writing.
    Change AppendNote(std::string_view utf8);
    std::u16string Text() const;

private:
    Change AppendText(std::u16string_view text);
    void Overwrite(std::u16string_view run, std::u16string& finished);
    void Finish(std::u16string& finished);

    std::u16string lineEnd_;
    std::deque<std::u16string> lines_; // finished lines, without their line end
    std::size_t finishedLength_ = 0;   // their characters, line ends included
    std::u16string liveLine_;          // the last line, still open to carriage returns
    std::size_t column_ = 0;
    std::string pendingBytes_; // the start of a character whose other bytes are still to come
};

// UTF-8 as UTF-16; each byte that starts no character, or a sequence cut short, as U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);

} // namespace trevanic
