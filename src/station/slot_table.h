// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

namespace trevanic {

// The user's names for the places boards are plugged, keyed by the place's stable location id.
// A place seen for the first time gets the next free "Slot N".
class SlotTable {
public:
    // Names kept from an earlier session: location id -> name.
    explicit SlotTable(std::map<std::string, std::string> remembered = {});

    const std::string& NameOf(const std::string& location);
    // An empty name gives the place back its "Slot N".
    void Rename(const std::string& location, const std::string& name);
    // Every name given so far, to be remembered.
    const std::map<std::string, std::string>& Names() const { return names_; }

private:
    std::string NextFreeName() const;

    std::map<std::string, std::string> names_;
};

} // namespace trevanic
