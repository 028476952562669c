// SPDX-License-Identifier: MIT
#include "settings/position_text.h"

#include <charconv>
#include <cmath>

namespace trevanic {

// With no format given, std::to_chars writes the shortest text that reads back as the same float,
// so ParsePosition restores the exact value.
std::string FormatPosition(float twips) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, twips);
    return std::string(buffer, result.ptr);
}

// Blanks at both ends are trimmed, but the rest must be a whole number. "12px", an out-of-range
// value, inf and nan all give nothing.
std::optional<float> ParsePosition(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    float value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace trevanic
