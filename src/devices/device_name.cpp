// SPDX-License-Identifier: MIT
#include "devices/device_name.h"

namespace trevanic {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the UTF-8 character that ends just before `end` begins.
std::size_t StartOfCharacterBefore(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && IsContinuationByte(text[start]))
        --start;
    return start;
}

} // namespace

std::optional<SerialPortEntry> ParseDeviceName(std::string_view name) {
    if (name.find("COM") == std::string_view::npos || name.find("COM ") != std::string_view::npos)
        return std::nullopt;
    const std::size_t open = name.find("(COM");
    if (open == std::string_view::npos)
        return std::nullopt;

    // The port runs from the C of "COM" up to the name's last character, whatever that is; the
    // description is what stands before the character in front of the parenthesis.
    const std::size_t portStart = open + 1;
    const std::size_t portEnd = StartOfCharacterBefore(name, name.size());
    SerialPortEntry entry;
    entry.port = std::string(name.substr(portStart, portEnd > portStart ? portEnd - portStart : 0));
    if (open > 0)
        entry.description = std::string(name.substr(0, StartOfCharacterBefore(name, open)));
    return entry;
}

} // namespace trevanic
