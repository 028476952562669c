// SPDX-License-Identifier: MIT
#include "station/by_path_slots.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trevanic {

namespace fs = std::filesystem;

ByPathSlots::ByPathSlots(std::string folder, std::function<std::string(const std::string&)> serialOf)
    : folder_(std::move(folder)), serialOf_(std::move(serialOf)) {}

// Each entry becomes a sighting: its own file name is the location, and the path it resolves to is
// the port. A port already seen in the previous call reuses that serial; any other port asks
// serialOf_, so the callback runs once per appearance of a port.
std::vector<SlotSighting> ByPathSlots::Sightings() {
    std::vector<SlotSighting> sightings;
    std::error_code error;
    // The folder itself is missing while no USB serial device is plugged in.
    for (fs::directory_iterator entry(fs::u8path(folder_), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code broken;
        // canonical fails on a link whose target is gone, so such an entry yields no sighting.
        const fs::path device = fs::canonical(entry->path(), broken);
        if (broken)
            continue;
        const std::u8string location = entry->path().filename().u8string();
        const std::u8string port = device.u8string();
        sightings.push_back({{location.begin(), location.end()}, {port.begin(), port.end()}, ""});
    }
    std::map<std::string, std::string> serials;
    for (SlotSighting& sighting : sightings) {
        const auto known = serials_.find(sighting.port);
        sighting.serial = known != serials_.end() ? known->second : serialOf_(sighting.port);
        serials[sighting.port] = sighting.serial;
    }
    // Replacing the map rather than merging it drops ports not seen this time, so a port that
    // comes back is asked again.
    serials_ = std::move(serials);
    // Directory order is unspecified; sorting by location keeps the list in one order.
    std::sort(sightings.begin(), sightings.end(),
              [](const SlotSighting& a, const SlotSighting& b) { return a.location < b.location; });
    return sightings;
}

} // namespace trevanic
