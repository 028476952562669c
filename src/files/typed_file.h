// SPDX-License-Identifier: MIT
#pragma once

#include "base/platform.h"
#include "files/file_dialog.h"

#include <optional>
#include <string_view>

namespace trevanic {

// A path typed or pasted into the file box, or a file dropped on the window, as the file dialog
// would have returned it. A full path ("C:\fw\a.hex", "\\server\fw\a.hex", "/home/u/a.hex") is the
// file; any other text is looked up in lastFolder. Nothing for an empty or blank text, a text
// ending in a separator, or a name with no last folder to look in.
std::optional<ChosenFile> TypedFile(std::string_view text, std::string_view lastFolder, Platform platform);

} // namespace trevanic
