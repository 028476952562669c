// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace trevanic::win32 {

// The text of the console as a terminal would show it: output arrives as raw UTF-8 pieces split
// anywhere, a carriage return goes back to the start of the line, and old lines fall off the top
// so that a tool flooding its output cannot fill the memory. Lines end in CRLF, as an edit
// control and a Windows text file want them.
class ConsoleText {
public:
    static constexpr std::size_t kMaxLines = 5000;
    // A line this long is broken, so output without line breaks stays bounded too.
    static constexpr std::size_t kMaxLineLength = 1024;

    // How to bring a copy of the text up to date: cut removedFromTop characters from the start,
    // then replace everything from replaceFrom (counted after the cut) to the end with text.
    struct Change {
        std::size_t removedFromTop = 0;
        std::size_t replaceFrom = 0;
        std::wstring text;

        bool operator==(const Change&) const = default;
    };

    void Clear();
    Change AppendOutput(std::string_view utf8);
    // A line of the program's own, on a line of its own.
    Change AppendNote(std::wstring_view line);
    std::wstring Text() const;

private:
    Change AppendText(std::wstring_view text);
    void Overwrite(std::wstring_view run, std::wstring& finished);
    void Finish(std::wstring& finished);

    std::deque<std::wstring> lines_; // finished lines, without their CRLF
    std::size_t finishedLength_ = 0; // their characters, CRLFs included
    std::wstring liveLine_;          // the last line, still open to carriage returns
    std::size_t column_ = 0;
    std::string pendingBytes_; // the start of a character whose other bytes are still to come
};

} // namespace trevanic::win32
