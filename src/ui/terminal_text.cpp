// SPDX-License-Identifier: MIT
#include "ui/terminal_text.h"

#include <algorithm>
#include <utility>

namespace trevanic {

namespace {

// Written once for each byte that begins no valid character.
constexpr char16_t kReplacement = u'\uFFFD';

// How many bytes the UTF-8 sequence starting with this byte has; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    // Matches the lead patterns 110xxxxx, 1110xxxx and 11110xxx. Continuation bytes and bytes from
    // 0xF8 up return 1, as ASCII does, and Utf16FromUtf8 then tells them apart by value.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool IsContinuation(unsigned char byte) {
    // A continuation byte has the form 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// Where the last complete character of the bytes ends: a sequence cut by the end of a piece of
// output waits for the next piece.
std::size_t CompleteLength(std::string_view bytes) {
    // Looks back at most three bytes, the most continuations a four-byte sequence has after its
    // lead. When no lead byte is found there, all the bytes count as complete.
    const std::size_t stop = bytes.size() > 3 ? bytes.size() - 3 : 0;
    for (std::size_t i = bytes.size(); i > stop; --i) {
        const auto byte = static_cast<unsigned char>(bytes[i - 1]);
        if (IsContinuation(byte))
            continue;
        // For example, bytes ending in E2 82: the walk skips 82, finds E2 at size - 2, which needs
        // 3 bytes but has 2, so the result is size - 2.
        return bytes.size() - (i - 1) < SequenceLength(byte) ? i - 1 : bytes.size();
    }
    return bytes.size();
}

void AppendCodePoint(char32_t code, std::u16string& text) {
    // Below 0x10000 a code point is one unit; otherwise it becomes a surrogate pair. U+1F600 minus
    // 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
        return;
    }
    code -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (code >> 10));
    text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

std::size_t NextLineControl(std::u16string_view text, std::size_t from) {
    // Returns text.size() when neither control occurs, so the caller treats the rest as one run.
    const std::size_t found = text.find_first_of(u"\r\n", from);
    return found == std::u16string_view::npos ? text.size() : found;
}

} // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    // Indexed by sequence length: the smallest code point that length may encode. An overlong form
    // such as C0 80 decodes to 0, which is below 0x80, and so becomes U+FFFD.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 1) {
            text += lead < 0x80 ? static_cast<char16_t>(lead) : kReplacement;
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for
        // 4.
        char32_t code = lead & (0x7F >> length);
        std::size_t taken = 1;
        // Stops early at a byte that is no continuation or at the end of input, which leaves taken
        // short of length.
        while (taken < length && i + taken < utf8.size() &&
               IsContinuation(static_cast<unsigned char>(utf8[i + taken])))
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + taken++]) & 0x3F);
        const bool valid = taken == length && code >= kSmallest[length] && code <= 0x10FFFF &&
                           (code < 0xD800 || code > 0xDFFF);
        if (valid)
            AppendCodePoint(code, text);
        else
            text += kReplacement;
        // After an invalid sequence only the lead byte is consumed, so the bytes after it are
        // decoded on their own.
        i += valid ? taken : 1;
    }
    return text;
}

// Rebuilt with the same line end, which drops the lines, the live line, the column and any pending
// bytes.
void TerminalText::Clear() {
    *this = TerminalText(lineEnd_);
}

TerminalText::Change TerminalText::AppendOutput(std::string_view utf8) {
    pendingBytes_.append(utf8);
    // The bytes of a character cut at the end stay in pendingBytes_ and are joined by the next
    // call's bytes.
    const std::size_t complete = CompleteLength(pendingBytes_);
    const std::u16string text = Utf16FromUtf8(std::string_view(pendingBytes_).substr(0, complete));
    pendingBytes_.erase(0, complete);
    return AppendText(text);
}

// A note goes above a line the tool has not finished (a progress bar, a retry message cut by the
// pipe), so that line is not cut in two: it stays open below the note.
TerminalText::Change TerminalText::AppendNote(std::string_view utf8) {
    // The open line and its column are set aside so that the note starts at column 0 and ends with
    // its own line end. Once they are put back, the open line is added to the change text after
    // the note.
    std::u16string open = std::exchange(liveLine_, {});
    const std::size_t column = std::exchange(column_, 0);
    Change change = AppendText(Utf16FromUtf8(utf8) + u"\n");
    liveLine_ = std::move(open);
    column_ = column;
    change.text += liveLine_;
    return change;
}

TerminalText::Change TerminalText::AppendText(std::u16string_view text) {
    const std::size_t linesBefore = lines_.size();
    // Where the live line began in the shown text; the copy is replaced from here.
    const std::size_t liveLineStart = finishedLength_;
    std::u16string finished;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t stop = NextLineControl(text, start);
        Overwrite(text.substr(start, stop - start), finished);
        if (stop == text.size())
            break;
        // A \r only moves back to column 0, so later text overwrites the live line in place. A \n
        // finishes the line first, and \r\n finishes one line.
        if (text[stop] == u'\n')
            Finish(finished);
        column_ = 0;
        start = stop + 1;
    }

    Change change;
    std::size_t dropped = 0;
    // At most kMaxLines - 1 finished lines are kept, plus the live line.
    while (lines_.size() + 1 > kMaxLines) {
        change.removedFromTop += lines_.front().size() + lineEnd_.size();
        lines_.pop_front();
        ++dropped;
    }
    finishedLength_ -= change.removedFromTop;
    if (dropped > linesBefore) // lines that were never shown fell off as well: show it all anew
        return {0, 0, Text()};
    // replaceFrom is counted after the cut, as Change defines it, so the removed characters are
    // subtracted from the old start of the live line.
    change.replaceFrom = liveLineStart - change.removedFromTop;
    change.text = finished + liveLine_;
    return change;
}

void TerminalText::Overwrite(std::u16string_view run, std::u16string& finished) {
    while (!run.empty()) {
        // Each piece is at most the room left before kMaxLineLength. replace overwrites from
        // column_ onwards and lengthens the live line where the piece runs past its end.
        const std::u16string_view piece = run.substr(0, std::min(kMaxLineLength - column_, run.size()));
        liveLine_.replace(column_, piece.size(), piece);
        column_ += piece.size();
        run.remove_prefix(piece.size());
        // A line that reaches kMaxLineLength is finished, and the rest of the run goes on in a new
        // line.
        if (column_ == kMaxLineLength) {
            Finish(finished);
            column_ = 0;
        }
    }
}

void TerminalText::Finish(std::u16string& finished) {
    finished += liveLine_;
    finished += lineEnd_;
    finishedLength_ += liveLine_.size() + lineEnd_.size();
    lines_.push_back(std::move(liveLine_));
    // The live line is cleared after the move, so the next line always starts empty.
    liveLine_.clear();
}

std::u16string TerminalText::Text() const {
    std::u16string text;
    text.reserve(finishedLength_ + liveLine_.size());
    for (const auto& line : lines_) {
        text += line;
        text += lineEnd_;
    }
    text += liveLine_;
    return text;
}

} // namespace trevanic
