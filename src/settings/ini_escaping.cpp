// SPDX-License-Identifier: MIT
#include "settings/ini_escaping.h"

#include <optional>

namespace trevanic {

namespace {

// Encodes one code point as one to three UTF-8 bytes. Callers pass a char16_t, so the value stays
// at or below 0xFFFF and a four-byte form is never needed. For example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Single-letter escapes map to control characters, and the quote, question mark, apostrophe and
// backslash stand for themselves. Nothing is returned otherwise, so the caller goes on to try the
// \x and octal forms.
std::optional<char> SimpleEscape(char c) {
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return std::nullopt;
    }
}

// Splits and unescapes a written value the way QSettings does: quotes group, an unquoted ','
// separates list items, spaces around unquoted items fall away unless an escape wrote them.
class ValueReader {
public:
    explicit ValueReader(std::string_view written) : in_(written) {}

    // The items; more than one, or a ',' seen, makes a list.
    std::vector<std::string> Items(bool& isList) {
        // Leading spaces and tabs before the first item are not part of it.
        SkipSpaces();
        while (at_ < in_.size()) {
            const char c = in_[at_];
            if (c == '\\') {
                ++at_;
                Escape();
            } else if (c == '"') {
                ++at_;
                // Marking the item as quoted turns off trailing-space trimming for it. Spaces
                // right after a closing quote are skipped, so `"a" ,b` gives "a".
                quoted_ = true;
                inQuotes_ = !inQuotes_;
                if (!inQuotes_)
                    SkipSpaces();
            } else if (c == ',' && !inQuotes_) {
                // A comma inside quotes does not reach this branch; Plain consumes it as text.
                EndItem();
                isList = true;
                ++at_;
                SkipSpaces();
            } else {
                Plain();
            }
        }
        // The last item is always ended, even when empty, so empty input still yields one empty
        // item and items.front() in DecodeIniValue has something to read.
        EndItem();
        return items_;
    }

private:
    void SkipSpaces() {
        while (at_ < in_.size() && (in_[at_] == ' ' || in_[at_] == '\t'))
            ++at_;
        // Everything already collected is protected from the trimming in EndItem.
        keep_ = current_.size();
    }

    // Up to the next character that means something; it counts as UTF-8 text.
    void Plain() {
        // Starts one past the current character so a quoted comma, which Plain is handed, is taken
        // as text and the scan always advances. Unquoted spaces copied here may later be trimmed
        // by EndItem.
        std::size_t end = at_ + 1;
        while (end < in_.size() && in_[end] != '\\' && in_[end] != '"' && in_[end] != ',')
            ++end;
        current_.append(in_.substr(at_, end - at_));
        at_ = end;
    }

    // After any escape, keep_ moves to the end, so a space written as an escape, or one just
    // before it, survives trimming.
    void Escape() {
        if (at_ >= in_.size())
            return; // a backslash at the end stands for nothing
        const char c = in_[at_++];
        if (const auto simple = SimpleEscape(c)) {
            current_ += *simple;
        } else if (c == 'x') {
            Number(16);
        } else if (IsOctalDigit(c)) {
            // Steps back so the first octal digit is read by Number together with the rest.
            --at_;
            Number(8);
        }
        // any other escaped character is dropped
        keep_ = current_.size();
    }

    // As many digits as follow, as one UTF-16 unit.
    void Number(int base) {
        // Digits are read without limit, and the char16_t cast keeps only the low 16 bits. For
        // example, \x41 and \101 both give 'A', and \x10041 gives 'A' too.
        unsigned value = 0;
        bool any = false;
        while (at_ < in_.size()) {
            const auto digit =
                base == 16 ? HexDigit(in_[at_])
                           : (IsOctalDigit(in_[at_]) ? std::optional<int>(in_[at_] - '0') : std::nullopt);
            if (!digit)
                break;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(*digit);
            any = true;
            ++at_;
        }
        // With no digits, as in "\xg", the 'x' is consumed and nothing is added.
        if (any)
            AppendUtf8(current_, static_cast<char16_t>(value));
    }

    // Trailing blanks are trimmed only for unquoted items and only past keep_. The state is then
    // reset for the next item.
    void EndItem() {
        if (!quoted_) {
            while (current_.size() > keep_ && (current_.back() == ' ' || current_.back() == '\t'))
                current_.pop_back();
        }
        items_.push_back(std::move(current_));
        current_.clear();
        quoted_ = false;
        keep_ = 0;
    }

    std::string_view in_;
    std::size_t at_ = 0;
    std::string current_;
    std::size_t keep_ = 0; // spaces before here were written on purpose
    bool quoted_ = false;
    bool inQuotes_ = false;
    std::vector<std::string> items_;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The '@' forms QSettings reads as another type; the rest is text, "@@" standing for "@".
IniValue ValueOfText(std::string text) {
    // A '@' form needs its closing ')'. The first test fails on empty text, so text.back() is
    // never reached then. "@ByteArray(" is 11 characters, so "@ByteArray(ab)" with size 14 gives
    // substr(11, 2) = "ab". An unrecognised form such as "@Foo(x)" stays as plain text.
    if (StartsWith(text, "@") && text.back() == ')') {
        if (StartsWith(text, "@ByteArray("))
            return {IniValue::Kind::Bytes, text.substr(11, text.size() - 12), {}};
        if (text == "@Invalid()")
            return {IniValue::Kind::Invalid, {}, {}};
        for (const std::string_view typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (StartsWith(text, typed))
                return {IniValue::Kind::Typed, std::move(text), {}};
    }
    if (StartsWith(text, "@@"))
        text.erase(0, 1);
    return {IniValue::Kind::Text, std::move(text), {}};
}

} // namespace

// In a list, each item only loses one doubled '@'; the typed '@' forms are recognised for a single
// value alone.
IniValue DecodeIniValue(std::string_view written) {
    bool isList = false;
    std::vector<std::string> items = ValueReader(written).Items(isList);
    if (!isList)
        return ValueOfText(std::move(items.front()));
    for (auto& item : items)
        if (StartsWith(item, "@@"))
            item.erase(0, 1);
    return {IniValue::Kind::List, {}, std::move(items)};
}

// "a%20b" gives "a b", "%U00e9" gives "é", and "x\y" gives "x/y". An escape that is cut short or
// has a non-hex digit, such as "%zz" or "%U12", keeps its '%' as written and reading resumes at
// the next character.
std::string DecodeIniKey(std::string_view written) {
    std::string key;
    std::size_t at = 0;
    while (at < written.size()) {
        const char c = written[at];
        if (c == '\\') {
            key += '/';
            ++at;
            continue;
        }
        const bool wide = c == '%' && at + 1 < written.size() && written[at + 1] == 'U';
        const std::size_t digits = wide ? 4 : 2;
        const std::size_t first = at + (wide ? 2 : 1);
        unsigned value = 0;
        bool valid = c == '%' && first + digits <= written.size();
        for (std::size_t i = 0; valid && i < digits; ++i) {
            const auto digit = HexDigit(written[first + i]);
            valid = digit.has_value();
            value = value * 16 + static_cast<unsigned>(digit.value_or(0));
        }
        if (!valid) {
            key += c;
            ++at;
            continue;
        }
        AppendUtf8(key, static_cast<char16_t>(value));
        at = first + digits;
    }
    return key;
}

} // namespace trevanic
