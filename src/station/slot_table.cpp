// SPDX-License-Identifier: MIT
#include "station/slot_table.h"

#include <algorithm>

namespace trevanic {

SlotTable::SlotTable(std::map<std::string, std::string> remembered) : names_(std::move(remembered)) {}

// The first ask stores the next free name, so the name stays with the place. The reference points
// into the map, whose entries do not move on later inserts.
const std::string& SlotTable::NameOf(const std::string& location) {
    const auto found = names_.find(location);
    if (found != names_.end())
        return found->second;
    return names_[location] = NextFreeName();
}

void SlotTable::Rename(const std::string& location, const std::string& name) {
    names_[location] = name.empty() ? NextFreeName() : name;
}

// Returns the smallest N whose "Slot N" no place holds, names the user gave included: with "Slot
// 1" and "Slot 3" taken it gives "Slot 2".
std::string SlotTable::NextFreeName() const {
    for (int number = 1;; ++number) {
        std::string name = "Slot " + std::to_string(number);
        const bool taken = std::any_of(names_.begin(), names_.end(),
                                       [&](const auto& entry) { return entry.second == name; });
        if (!taken)
            return name;
    }
}

} // namespace trevanic
