// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevanic {

// What an Intel HEX text holds, or the first thing wrong with it.
struct HexSummary {
    bool valid = false;
    std::string error; // what is wrong, without the line; empty when valid
    int errorLine = 0; // counted from 1; 0 when the fault belongs to no single line
    std::uint32_t dataBytes = 0;
    std::uint32_t endAddress = 0; // one past the highest data byte
};

// Reads records `:LLAAAATT<data>CC` line by line: the checksum, the known record types 00-05, the
// extended segment (02) and linear (04) addresses, one end record and nothing but blank lines after
// it.
HexSummary ReadIntelHex(std::string_view text);

// The bytes a valid HEX text puts from `start` on, as a binary image of it would hold them: at
// most `length` bytes, ending with the highest data byte, gaps filled with 0xFF. Data below `start`
// is left out, as esptool leaves it out when it turns a HEX file into the image it writes. Empty
// for a text that is not valid HEX or holds nothing from `start` on.
std::string IntelHexBytesFrom(std::string_view text, std::uint32_t start, std::size_t length);

} // namespace trevanic
