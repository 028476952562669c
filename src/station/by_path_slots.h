// SPDX-License-Identifier: MIT
#pragma once

#include "station/station.h"

#include <functional>
#include <map>
#include <string>

namespace trevanic {

// The slots as a folder of links names them, the way udev keeps /dev/serial/by-path/: each entry
// is a place (its name the location id) and leads to the board's device there. A link that leads
// nowhere is a place without a board.
class ByPathSlots final : public SlotSource {
public:
    // serialOf: the USB serial number of the adapter behind a device path, "" when none.
    ByPathSlots(std::string folder, std::function<std::string(const std::string& port)> serialOf);

    std::vector<SlotSighting> Sightings() override;

private:
    std::string folder_;
    std::function<std::string(const std::string&)> serialOf_;
    std::map<std::string, std::string> serials_; // by port, asked once per appearance
};

} // namespace trevanic
