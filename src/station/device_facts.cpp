// SPDX-License-Identifier: MIT
#include "station/device_facts.h"

#include <optional>

namespace trevanic {

namespace {

// Strips spaces, tabs and CR at both ends, so "  x \r" gives "x"; an all-blank line gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The words after `marker` up to the line's end (or up to the first space with `oneWord`).
std::optional<std::string> After(std::string_view line, std::string_view marker, bool oneWord) {
    const auto at = line.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    // With oneWord the answer stops at the first space: "Device signature = 0x1e950f (probably
    // m328p)" gives "0x1e950f".
    std::string_view rest = Trimmed(line.substr(at + marker.size()));
    if (oneWord)
        rest = rest.substr(0, rest.find(' '));
    // An empty answer counts as none, so a later line can still supply it.
    if (rest.empty())
        return std::nullopt;
    return std::string(rest);
}

} // namespace

// Lines are split on '\n', and the last one counts even without a line end. A signature, when
// found, wins over chip and MAC.
std::string DeviceFactsOf(std::string_view toolOutput) {
    std::optional<std::string> signature, chip, mac;
    std::size_t start = 0;
    while (start < toolOutput.size()) {
        std::size_t end = toolOutput.find('\n', start);
        if (end == std::string_view::npos)
            end = toolOutput.size();
        const std::string_view line = toolOutput.substr(start, end - start);
        start = end + 1;
        // The first answer counts: a read-back run repeats them.
        if (!signature)
            signature = After(line, "evice signature = ", true);
        if (!chip)
            chip = After(line, "Chip is ", true);
        // The MAC is taken only from a line that begins with "MAC: ".
        if (!mac && line.starts_with("MAC: "))
            mac = After(line, "MAC: ", true);
    }
    if (signature)
        return "signature " + *signature;
    std::string facts = chip ? *chip : "";
    if (mac)
        facts += (facts.empty() ? "MAC " : ", MAC ") + *mac;
    return facts;
}

} // namespace trevanic
