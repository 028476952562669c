// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// A value of an INI settings file as QSettings reads it back. QSettings writes a string with
// C-like escapes (\", \\, \t, \x1f...), in quotes when it holds ';', ',' or '=' or spaces at its
// ends, and with '@' doubled at its start; a single '@' starts a value of another type.
struct IniValue {
    enum class Kind {
        Text,    // text
        List,    // items: an unquoted ',' separates them
        Bytes,   // text holds @ByteArray's content, one character per byte
        Invalid, // @Invalid(): a value that is there but holds nothing
        Typed,   // text is the whole written form of another type, such as "@Rect(0 0 10 20)"
    };
    Kind kind = Kind::Text;
    std::string text; // UTF-8
    std::vector<std::string> items;

    bool operator==(const IniValue&) const = default;
};

// What follows the '=' of a key line, up to the end of the line.
IniValue DecodeIniValue(std::string_view written);

// A key or section name: %XX and %UXXXX stand for a character, '\' for the group separator '/'.
std::string DecodeIniKey(std::string_view written);

} // namespace trevanic
