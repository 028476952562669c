// SPDX-License-Identifier: MIT
#include "cli/text_escape.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace trevanic::cli {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexEscape(std::string& out, unsigned char byte) {
    // The byte 0x9F becomes the four characters \x9F, with upper-case hex digits.
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

bool IsContinuation(unsigned char byte) {
    // Continuation bytes have the form 10xxxxxx, that is 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
std::size_t ValidSequenceAt(std::string_view text, std::size_t at) {
    // byte(i) is relative to at. The bounds check on the following lines runs before any byte past
    // index 0 is read.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they only start overlong forms. Bare continuations and
    // 0xF5 to 0xFF return 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A lead of 0xE0 needs a second byte of at least 0xA0, rejecting overlong forms. A lead of
        // 0xED needs one of at most 0x9F, rejecting surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // A lead of 0xF0 needs a second byte of at least 0x90 against overlong forms. A lead of
        // 0xF4 needs at most 0x8F, keeping code points at or below U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text returns 0.
    if (at + length > text.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i)))
            return 0;
    }
    return length;
}

} // namespace

std::string WithInvalidUtf8Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = ValidSequenceAt(text, at);
        // Only the one bad byte is escaped, then the scan resumes at the next byte. So "A", 0xFF,
        // "B" keeps both letters around \xFF.
        if (length == 0) {
            AppendHexEscape(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string Utf8Escaper::Feed(std::string_view chunk) {
    held_.append(chunk);
    // A lead byte in the last three bytes with too few bytes after it may be completed later.
    std::size_t keep = 0;
    // Walks back over up to three continuation bytes to the last other byte. If a chunk ends 0xE2
    // 0x82, the lead is found at back 2 but needs 3 bytes, so keep becomes 2.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, held_.size()); ++back) {
        const auto byte = static_cast<unsigned char>(held_[held_.size() - back]);
        if (IsContinuation(byte))
            continue;
        // A non-lead byte needs 1, so nothing is held. If all three bytes checked are
        // continuations, the loop ends with keep at 0 and they are escaped now.
        const bool lead = byte >= 0xC2 && byte <= 0xF4;
        const std::size_t needs = !lead ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        if (needs > back)
            keep = back;
        break;
    }
    std::string ready = WithInvalidUtf8Escaped(std::string_view(held_).substr(0, held_.size() - keep));
    held_.erase(0, held_.size() - keep);
    return ready;
}

std::string Utf8Escaper::Finish() {
    // Whatever is held can only be an unfinished sequence, so it comes out as \xHH. held_ is
    // emptied so the escaper can be used again.
    return WithInvalidUtf8Escaped(std::exchange(held_, {}));
}

std::string JsonString(std::string_view text) {
    // Invalid bytes become \xHH first. The switch below then doubles that backslash, so a JSON
    // reader gets the literal text \xHH.
    const std::string valid = WithInvalidUtf8Escaped(text);
    std::string out = "\"";
    for (const char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += kHexDigits[byte >> 4];
                out += kHexDigits[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace trevanic::cli
