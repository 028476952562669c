// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace trevanic {

// The SHA-256 digest of the bytes, as 64 lowercase hex digits (FIPS 180-4). Small enough to keep
// here rather than pull a crypto library into both programs for one digest.
std::string Sha256Hex(std::string_view bytes);

} // namespace trevanic
