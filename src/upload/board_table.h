// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace trevanic {

// One supported board; its position in the table is the board index, which is also the
// board box's list index.
struct BoardProfile {
    std::string_view listText;
    bool showsStartAddress;
    std::string_view toolName;  // as the console's title names it
    std::string_view shortName; // for file names, such as a saved log's
};

std::span<const BoardProfile> Boards();

// The profile at a board index, or nothing for -1 and any other index outside the table.
std::optional<BoardProfile> FindBoard(int boardIndex);

// These follow the board index by comparison, so they also answer for -1 (a hex board).
bool IsHexBoard(int boardIndex);
std::string_view FileKindCaption(int boardIndex);
int DialogFilterIndex(int boardIndex);
bool ShowsStartAddress(int boardIndex);

inline constexpr std::string_view kHexFileCaption = "hex file";
inline constexpr std::string_view kBinFileCaption = "bin file";
inline constexpr std::string_view kBinFileWithAddressCaption = "bin file / start address";

} // namespace trevanic
