// SPDX-License-Identifier: MIT
#pragma once

#include "settings/ini_escaping.h"

#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

struct IniEntry {
    std::string key; // "Group/Key"; a key of the [General] section has no group
    IniValue value;

    bool operator==(const IniEntry&) const = default;
};

// An INI settings file read line by line, each line on its own. QSettings lets a quote that is
// never closed, or a backslash at the end of a line, carry a value on into the lines after it:
// one stray quote there swallows every line that follows.
struct IniScan {
    bool runsOn = false;           // some line carries on into the next: the strict read lost lines
    std::vector<IniEntry> entries; // each key once, with the last value written for it
};

IniScan ScanIni(std::string_view text);

} // namespace trevanic
