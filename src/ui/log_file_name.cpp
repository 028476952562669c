// SPDX-License-Identifier: MIT
#include "ui/log_file_name.h"

#include "upload/board_table.h"

#include <array>

namespace trevanic {

std::string LogFileName(int boardIndex, const std::tm& localTime) {
    const auto board = FindBoard(boardIndex);
    std::array<char, 32> stamp{};
    // The date fields are separated by dashes and the time is written without them, so names sort
    // in time order.
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d-%H%M%S", &localTime);
    // A board index not in the table names the log "upload".
    return "trevanic-" + std::string(board ? board->shortName : "upload") + "-" + stamp.data() + ".log";
}

} // namespace trevanic
