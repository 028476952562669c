// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic {

// The console window's controls; every shell shows the same ones.
inline constexpr std::string_view kConsoleCancelCaption = "Cancel";
inline constexpr std::string_view kConsoleCloseCaption = "Close";
inline constexpr std::string_view kConsoleCopyCaption = "Copy";
inline constexpr std::string_view kConsoleSaveLogCaption = "Save log\u2026";
inline constexpr std::string_view kConsoleVerifyCaption = "Verify after writing";
inline constexpr std::string_view kConsoleVerifyTooltip =
    "Arduino Uno/Nano: read the flash back after writing and compare it with the file";
inline constexpr std::string_view kSaveLogDialogTitle = "Save log";

} // namespace trevanic
