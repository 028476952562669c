// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

// Window positions are stored as the decimal text of a single-precision number of twips.
std::string FormatPosition(float twips);

// Nothing for text that is not a finite number, so a damaged setting is ignored.
std::optional<float> ParsePosition(std::string_view text);

} // namespace trevanic
