// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

// What every board plugged into the station gets. Fixed once the station starts.
struct StationJob {
    int board = 0;
    std::string folder;   // the firmware file's folder, without a trailing separator
    std::string fileName; // inside that folder
    std::string startAddress;
    bool verify = true; // a production run reads every board back
    // Text the board must print after the upload to pass; checked once the serial monitor can
    // watch for it. Until then a record's expect column says "none".
    std::optional<std::string> expect;
};

// The file's SHA-256, as the records carry it.
std::string FileSha256(std::string_view fileBytes);

// Eight hex digits over everything that decides what a board ends up with: the board, the start
// address, the options and the file's bytes. Two stations showing the same hash flash alike.
std::string JobHash(const StationJob& job, std::string_view fileBytes);

} // namespace trevanic
