// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trevanic {

// A flash address as esptool reads it: Python's integer rules with the base taken from the prefix
// (0x hex, 0o octal, 0b binary, otherwise decimal without leading zeros), underscores between
// digits and spaces around allowed. Nothing for any other text or a value beyond 32 bits.
std::optional<std::uint32_t> ParseStartAddress(std::string_view text);

} // namespace trevanic
