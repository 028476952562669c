// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace trevanic::test {

// One Intel HEX line with a correct checksum.
inline std::string HexRecord(std::uint8_t type, std::uint16_t offset, const std::vector<std::uint8_t>& data) {
    // The header runs count, offset high byte, offset low byte, then type; the data follows, and
    // the checksum is appended last.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                    static_cast<std::uint8_t>(offset >> 8),
                                    static_cast<std::uint8_t>(offset & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (const auto byte : bytes)
        sum = static_cast<std::uint8_t>(sum + byte);
    // The checksum is the two's complement of the 8-bit sum, so all record bytes including it add
    // to zero modulo 256. For example, the end record's bytes 00 00 00 01 sum to 01 and get FF.
    bytes.push_back(static_cast<std::uint8_t>(-sum));
    std::string line = ":";
    for (const auto byte : bytes) {
        char digits[3];
        // Two upper-case hex digits per byte. digits holds the two characters plus the terminating
        // zero that snprintf writes.
        std::snprintf(digits, sizeof digits, "%02X", byte);
        line += digits;
    }
    return line + "\n";
}

// The end record: no data, offset 0, type 01, checksum FF.
inline const std::string kEndRecord = ":00000001FF\n";

// `count` bytes from address 0 in records of at most 16 bytes, without the end record.
inline std::string HexDataRecords(std::uint32_t count) {
    std::string text;
    // For example, a count of 40 gives records of 16, 16 and 8 bytes at offsets 0x00, 0x10 and
    // 0x20. Every data byte is 0xA5.
    for (std::uint32_t address = 0; address < count; address += 16) {
        // The last record takes whatever is left when fewer than 16 bytes remain.
        const std::uint32_t length = count - address < 16 ? count - address : 16;
        text += HexRecord(0x00, static_cast<std::uint16_t>(address), std::vector<std::uint8_t>(length, 0xA5));
    }
    return text;
}

inline std::string HexFileOf(std::uint32_t count) {
    return HexDataRecords(count) + kEndRecord;
}

} // namespace trevanic::test
