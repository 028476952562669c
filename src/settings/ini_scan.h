// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevanic {

// A forgiving read of an INI settings file, line by line, for the case where the strict reader
// stumbled: a stray quote or a block of junk can make it swallow every line after it.
struct IniScan {
    int keyLines = 0;                                        // lines of the form key=value, in any section
    std::vector<std::pair<std::string, std::string>> values; // key and value, in the section asked for
};

IniScan ScanIni(std::string_view text, std::string_view section);

} // namespace trevanic
