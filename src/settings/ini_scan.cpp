// SPDX-License-Identifier: MIT
#include "settings/ini_scan.h"

namespace trevanic {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A value written in quotes loses them, as the strict reader would take it.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

IniScan ScanIni(std::string_view text, std::string_view section) {
    IniScan scan;
    std::string_view current;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        ++scan.keyLines;
        if (current == section)
            scan.values.emplace_back(Trim(line.substr(0, equals)), Unquoted(Trim(line.substr(equals + 1))));
    }
    return scan;
}

} // namespace trevanic
