// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic {

// The console window's controls; every shell shows the same ones.
inline constexpr std::string_view kConsoleCancelCaption = "Cancel";
inline constexpr std::string_view kConsoleCloseCaption = "Close";
inline constexpr std::string_view kConsoleCopyCaption = "Copy";
// The trailing ellipsis character marks a button that opens a dialog before anything is saved.
inline constexpr std::string_view kConsoleSaveLogCaption = "Save log\u2026";
inline constexpr std::string_view kConsoleVerifyCaption = "Verify after writing";
// The verify box applies only to the boards this tooltip names.
inline constexpr std::string_view kConsoleVerifyTooltip =
    "Arduino Uno/Nano: read the flash back after writing and compare it with the file";
inline constexpr std::string_view kSaveLogDialogTitle = "Save log";
inline constexpr std::string_view kConsoleMonitorCaption = "Show the board's output after upload";
// Lists every event that ends the output display, so the user knows when the port is let go.
inline constexpr std::string_view kConsoleMonitorTooltip =
    "After \"Upload OK\": open the board's port and show what the board sends, until Stop, the next "
    "upload or this window's close";
// Labels the rate box, whose chosen entry reaches the program as text.
inline constexpr std::string_view kConsoleRateCaption = "Baud";
inline constexpr std::string_view kConsoleExpectCaption = "Expect text";
// The expect check runs only while the output is shown.
inline constexpr std::string_view kConsoleExpectTooltip =
    "With the output shown: report whether the board sends this text within the time limit";
// The limit is in seconds and is passed on as the text the user typed.
inline constexpr std::string_view kConsoleExpectTimeoutCaption = "within (s)";
inline constexpr std::string_view kConsoleStopCaption = "Stop";
inline constexpr std::string_view kConsoleResetCaption = "Reset";
// Each board kind has its own restart method.
inline constexpr std::string_view kConsoleResetTooltip = "Restart the board the usual way for its kind";

} // namespace trevanic
