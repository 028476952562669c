// SPDX-License-Identifier: MIT
#include "upload/board_table.h"

#include <array>

namespace trevanic {

namespace {

// Index 2 is the first board with bin files; every lower index, -1 included, counts as a hex
// board.
constexpr int kBinBoardIndex = 2;

// The order fixes each board index (0, 1, 2), and command_builder switches on these same numbers.
// The bool is showsStartAddress, which only the third board sets.
constexpr std::array<BoardProfile, 3> kBoards{{
    {"Arduino Uno/Nano (ATmega328)", false, "avrdude", "uno"},
    {"NodeMCU 1.0 (ESP-12E module)", false, "upload.py", "nodemcu"},
    {"TTGO_LoRa-v2.1_1.6", true, "esptool", "ttgo-lora32"},
}};

} // namespace

std::span<const BoardProfile> Boards() {
    return kBoards;
}

std::optional<BoardProfile> FindBoard(int boardIndex) {
    if (boardIndex < 0 || boardIndex >= static_cast<int>(kBoards.size()))
        return std::nullopt;
    return kBoards[static_cast<std::size_t>(boardIndex)];
}

bool IsHexBoard(int boardIndex) {
    return boardIndex < kBinBoardIndex;
}

std::string_view FileKindCaption(int boardIndex) {
    return IsHexBoard(boardIndex) ? kHexFileCaption : kBinFileCaption;
}

int DialogFilterIndex(int boardIndex) {
    return IsHexBoard(boardIndex) ? 1 : 2;
}

bool ShowsStartAddress(int boardIndex) {
    // An index outside the table finds no board and so answers false.
    const auto board = FindBoard(boardIndex);
    return board && board->showsStartAddress;
}

} // namespace trevanic
