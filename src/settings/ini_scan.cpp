// SPDX-License-Identifier: MIT
#include "settings/ini_scan.h"

#include "base/trimmed.h"

namespace trevanic {

namespace {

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
        const std::string_view line = Trimmed(text.substr(0, end));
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
            scan.values.emplace_back(Trimmed(line.substr(0, equals)),
                                     Unquoted(Trimmed(line.substr(equals + 1))));
    }
    return scan;
}

} // namespace trevanic
