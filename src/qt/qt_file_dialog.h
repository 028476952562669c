// SPDX-License-Identifier: MIT
#pragma once

#include "files/file_dialog.h"

namespace trevanic::qt {

// Qt's open-file dialog, over whichever of the program's windows is active.
class QtFileDialog : public FileDialog {
public:
    std::optional<ChosenFile> Open(const FileDialogRequest& request) override;
};

} // namespace trevanic::qt
