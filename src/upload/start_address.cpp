// SPDX-License-Identifier: MIT
#include "upload/start_address.h"

#include "base/trimmed.h"

#include <charconv>
#include <string>

namespace trevanic {

namespace {

// "0x10" gives 16; "010" and "7" give 10, and "010" is refused later.
int BaseOf(std::string_view text) {
    if (text.size() < 2 || text[0] != '0')
        return 10;
    switch (text[1]) {
    case 'x':
    case 'X':
        return 16;
    case 'o':
    case 'O':
        return 8;
    case 'b':
    case 'B':
        return 2;
    default:
        return 10;
    }
}

// One underscore may stand between two digits, or right after the base prefix.
std::optional<std::string> WithoutUnderscores(std::string_view digits, bool prefixed) {
    std::string kept;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] != '_') {
            kept += digits[i];
            continue;
        }
        // "0x_1F" passes; "_1", "1_" and "1__0" do not.
        const bool afterDigit = i > 0 && digits[i - 1] != '_';
        const bool afterPrefix = i == 0 && prefixed;
        if (!(afterDigit || afterPrefix) || i + 1 == digits.size() || digits[i + 1] == '_')
            return std::nullopt;
    }
    return kept;
}

} // namespace

std::optional<std::uint32_t> ParseStartAddress(std::string_view text) {
    const std::string_view trimmed = Trimmed(text);
    const int base = BaseOf(trimmed);
    const bool prefixed = base != 10;
    // The prefix is cut before the underscores are checked, so an underscore may follow it
    // directly.
    const auto digits = WithoutUnderscores(prefixed ? trimmed.substr(2) : trimmed, prefixed);
    // "0x" or "0b_" alone leaves no digits and is refused.
    if (!digits || digits->empty())
        return std::nullopt;
    // Python refuses "010" rather than guess octal; zeros alone are zero.
    if (!prefixed && digits->size() > 1 && digits->front() == '0' &&
        digits->find_first_not_of('0') != std::string::npos)
        return std::nullopt;
    std::uint32_t value = 0;
    const char* end = digits->data() + digits->size();
    // A value past 32 bits, such as "0x1_0000_0000", gives result_out_of_range; stop short of the
    // end catches inner characters such as a space.
    const auto [stop, error] = std::from_chars(digits->data(), end, value, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace trevanic
