// SPDX-License-Identifier: MIT
#include "settings/ini_scan.h"

#include <algorithm>
#include <cctype>

namespace trevanic {

namespace {

// Newlines are not included, since ScanIni has already split the text into lines.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

std::string_view TrimmedStart(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view Trimmed(std::string_view text) {
    text = TrimmedStart(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Compares ASCII letters without case; the cast to unsigned char keeps std::tolower defined for
// bytes above 0x7F.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where a line's content ends (an unquoted ';' starts a comment) and where its '=' is.
struct LineShape {
    std::size_t end = 0;
    std::size_t equals = std::string_view::npos;
    bool runsOn = false;
};

// A backslash skips the character after it, so an escaped quote, '=' or ';' does not count. A
// backslash ending the line, or a quote left open, marks the line as running on. For example,
// `a="x;y" ;c` gives equals 1 and end 8.
LineShape ShapeOf(std::string_view line) {
    LineShape shape{line.size()};
    bool inQuotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            if (++i == line.size())
                shape.runsOn = true;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes && shape.equals == std::string_view::npos) {
            shape.equals = i;
        } else if (c == ';' && !inQuotes) {
            shape.end = i;
            return shape;
        }
    }
    shape.runsOn = shape.runsOn || inQuotes;
    return shape;
}

// "[General]" holds the keys without a group; a group really named General is written "%General".
std::string GroupOf(std::string_view header) {
    const auto close = header.find(']');
    const std::string_view name =
        Trimmed(header.substr(1, close == std::string_view::npos ? close : close - 1));
    if (EqualsNoCase(name, "general"))
        return {};
    if (EqualsNoCase(name, "%general"))
        return std::string(name.substr(1)) + '/';
    return DecodeIniKey(name) + '/';
}

// A repeated key replaces the earlier value at its first position, so the order of first
// appearance is kept.
void Keep(std::vector<IniEntry>& entries, IniEntry entry) {
    const auto same =
        std::find_if(entries.begin(), entries.end(), [&](const IniEntry& e) { return e.key == entry.key; });
    if (same == entries.end())
        entries.push_back(std::move(entry));
    else
        same->value = std::move(entry.value);
}

} // namespace

IniScan ScanIni(std::string_view text) {
    IniScan scan;
    std::string group;
    while (!text.empty()) {
        // Both '\r' and '\n' end a line; a "\r\n" pair leaves an empty line between them, which is
        // skipped.
        const auto end = text.find_first_of("\r\n");
        const std::string_view whole = TrimmedStart(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (whole.empty() || whole.front() == ';')
            continue;
        const LineShape shape = ShapeOf(whole);
        scan.runsOn = scan.runsOn || shape.runsOn;
        const std::string_view line = whole.substr(0, shape.end);
        // line is never empty here: shape.end is 0 only for a leading ';', and such lines were
        // already skipped.
        if (line.front() == '[') {
            group = GroupOf(line);
            continue;
        }
        if (shape.equals == std::string_view::npos || shape.equals >= shape.end)
            continue; // not a key line; QSettings passes over it too
        const std::string_view key = Trimmed(line.substr(0, shape.equals));
        if (key.empty())
            continue;
        // The value is everything after the '=' up to any comment; DecodeIniValue itself drops the
        // spaces around it.
        Keep(scan.entries, {group + DecodeIniKey(key), DecodeIniValue(line.substr(shape.equals + 1))});
    }
    return scan;
}

} // namespace trevanic
