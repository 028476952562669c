// SPDX-License-Identifier: MIT
#include "win32/console_text.h"

#include "win32/utf.h"

#include <algorithm>

namespace trevanic::win32 {

namespace {

constexpr std::wstring_view kLineEnd = L"\r\n";

// How many bytes the UTF-8 sequence starting with this byte has; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    // Reads the lead byte's high bits: 110xxxxx starts 2 bytes, 1110xxxx 3, 11110xxx 4; ASCII and
    // stray continuation bytes count as 1.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Where the last complete character of the bytes ends: a sequence cut by the end of a piece of
// output waits for the next piece.
std::size_t CompleteLength(std::string_view bytes) {
    // A cut sequence leaves at most three bytes at the end, so only the last three are examined;
    // empty input gives 0.
    const std::size_t stop = bytes.size() > 3 ? bytes.size() - 3 : 0;
    for (std::size_t i = bytes.size(); i > stop; --i) {
        const auto byte = static_cast<unsigned char>(bytes[i - 1]);
        if ((byte & 0xC0) == 0x80)
            continue;
        // At the last lead byte, if fewer bytes follow than it needs, the cut starts there: for
        // "ab" then 0xE2 0x82, the lead at index 2 has 2 of 3 bytes, so 2 is returned.
        return bytes.size() - (i - 1) < SequenceLength(byte) ? i - 1 : bytes.size();
    }
    return bytes.size();
}

std::size_t NextLineControl(std::wstring_view text, std::size_t from) {
    const std::size_t found = text.find_first_of(L"\r\n", from);
    return found == std::wstring_view::npos ? text.size() : found;
}

} // namespace

void ConsoleText::Clear() {
    *this = ConsoleText();
}

ConsoleText::Change ConsoleText::AppendOutput(std::string_view utf8) {
    // Bytes held back last time go in front of the new piece; only the complete prefix is widened,
    // and the rest stays pending.
    pendingBytes_.append(utf8);
    const std::size_t complete = CompleteLength(pendingBytes_);
    const std::wstring text = Widen(std::string_view(pendingBytes_).substr(0, complete));
    pendingBytes_.erase(0, complete);
    return AppendText(text);
}

ConsoleText::Change ConsoleText::AppendNote(std::wstring_view line) {
    // An unfinished output line is closed first, so the note never shares a line with the tool's
    // output.
    std::wstring text = liveLine_.empty() ? L"" : L"\n";
    text += line;
    text += L'\n';
    return AppendText(text);
}

ConsoleText::Change ConsoleText::AppendText(std::wstring_view text) {
    const std::size_t linesBefore = lines_.size();
    const std::size_t liveLineStart = finishedLength_;
    std::wstring finished;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t stop = NextLineControl(text, start);
        Overwrite(text.substr(start, stop - start), finished);
        if (stop == text.size())
            break;
        // A carriage return only resets the column, so later text overwrites in place ("abc\rX"
        // leaves "Xbc"); a line feed also finishes the line.
        if (text[stop] == L'\n')
            Finish(finished);
        column_ = 0;
        start = stop + 1;
    }

    Change change;
    std::size_t dropped = 0;
    // Keeps at most kMaxLines - 1 finished lines, leaving one for the live line.
    while (lines_.size() + 1 > kMaxLines) {
        change.removedFromTop += lines_.front().size() + kLineEnd.size();
        lines_.pop_front();
        ++dropped;
    }
    finishedLength_ -= change.removedFromTop;
    if (dropped > linesBefore) // lines that were never shown fell off as well: show it all anew
        return {0, 0, Text()};
    // The copy's old live line began at liveLineStart, now removedFromTop earlier; finished lines
    // plus the new live line replace it. For "ab\r\ncd" plus "e\n": replaceFrom 4, text "cde\r\n".
    change.replaceFrom = liveLineStart - change.removedFromTop;
    change.text = finished + liveLine_;
    return change;
}

void ConsoleText::Overwrite(std::wstring_view run, std::wstring& finished) {
    while (!run.empty()) {
        const std::wstring_view piece = run.substr(0, std::min(kMaxLineLength - column_, run.size()));
        liveLine_.replace(column_, piece.size(), piece);
        column_ += piece.size();
        run.remove_prefix(piece.size());
        if (column_ == kMaxLineLength) {
            Finish(finished);
            column_ = 0;
        }
    }
}

void ConsoleText::Finish(std::wstring& finished) {
    finished += liveLine_;
    finished += kLineEnd;
    finishedLength_ += liveLine_.size() + kLineEnd.size();
    lines_.push_back(std::move(liveLine_));
    liveLine_.clear();
}

std::wstring ConsoleText::Text() const {
    std::wstring text;
    text.reserve(finishedLength_ + liveLine_.size());
    for (const auto& line : lines_) {
        text += line;
        text += kLineEnd;
    }
    text += liveLine_;
    return text;
}

} // namespace trevanic::win32
