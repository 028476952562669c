// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic {

// Tooltips the main window's controls carry from the start; every shell sets the same ones.
inline constexpr std::string_view kBoardBoxTooltip = "device";
inline constexpr std::string_view kFileBoxTooltip = "firmware file";
inline constexpr std::string_view kBrowseButtonTooltip = "select file";

// The upload button's captions: idle, and while a tool runs.
inline constexpr std::string_view kUploadCaption = "Upload";
inline constexpr std::string_view kCancelCaption = "Cancel";

// Hints beside the control that a refused press points to.
inline constexpr std::string_view kChooseBoardHint = "Choose a board";
inline constexpr std::string_view kChooseFileHint = "Choose a firmware file";
inline constexpr std::string_view kNoSuchFileHint =
    "This names no file: choose one with \"...\" or type its full path";

// The last line of the status label's tooltip: the label opens the log, and so does its key.
inline constexpr std::string_view kShowLogHint = "Click here or press Ctrl+L to see the log.";

// The names a screen reader speaks for the controls, which tell them apart where the captions and
// tooltips do not ("...", two unnamed combo boxes).
inline constexpr std::string_view kBoardBoxName = "Board";
inline constexpr std::string_view kPortBoxName = "Serial port";
inline constexpr std::string_view kFileBoxName = "Firmware file";
inline constexpr std::string_view kAddressBoxName = "Start address";
inline constexpr std::string_view kBrowseButtonName = "Choose firmware file…";
inline constexpr std::string_view kStatusLabelName = "Status";

// "Cancel" alone does not say what it stops.
constexpr std::string_view UploadButtonName(std::string_view caption) {
    return caption == kCancelCaption ? "Cancel upload" : kUploadCaption;
}

} // namespace trevanic
