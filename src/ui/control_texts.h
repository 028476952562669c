// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic {

// Tooltips the main window's controls carry from the start; every shell sets the same ones.
inline constexpr std::string_view kBoardBoxTooltip = "device";
inline constexpr std::string_view kFileBoxTooltip = "firmware file";
inline constexpr std::string_view kBrowseButtonTooltip = "select file";

} // namespace trevanic
