// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic {

// The console window's controls; every shell shows the same ones.
inline constexpr std::string_view kConsoleCancelCaption = "Cancel";
inline constexpr std::string_view kConsoleCloseCaption = "Close";
inline constexpr std::string_view kConsoleCopyCaption = "Copy";
inline constexpr std::string_view kConsoleSaveLogCaption = "Save log...";
inline constexpr std::string_view kConsoleVerifyCaption = "Verify after writing";

} // namespace trevanic
