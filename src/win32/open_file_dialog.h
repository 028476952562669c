// SPDX-License-Identifier: MIT
#pragma once

#include "files/file_dialog.h"

namespace trevanic::win32 {

// The system's open-file dialog (GetOpenFileNameW), owned by the window that is active when it opens.
class OpenFileDialog : public FileDialog {
public:
    std::optional<ChosenFile> Open(const FileDialogRequest& request) override;
};

// The dialog's filter: description and pattern of each filter, each followed by a NUL, and one
// more NUL at the end.
std::wstring DialogFilter();

} // namespace trevanic::win32
