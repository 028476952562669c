// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

struct FileFilter {
    std::string_view description;
    std::string_view pattern;
};

// The dialog's filters; a filter index counts from 1, as the open-file dialogs do.
inline constexpr std::array<FileFilter, 2> kFirmwareFilters{{
    {"File Hex ( *.hex )", "*.hex"},
    {"File Bin ( *.bin )", "*.bin"},
}};

inline constexpr std::string_view kFileDialogTitle = "Select file";

struct FileDialogRequest {
    std::string initialFolder; // empty: the system's choice
    int filterIndex = 1;
    std::string title;
};

struct ChosenFile {
    std::string fullPath;
    std::string title; // the name without its folder
};

// The system's open-file dialog; nothing comes back when the user cancels.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual std::optional<ChosenFile> Open(const FileDialogRequest& request) = 0;
};

} // namespace trevanic
