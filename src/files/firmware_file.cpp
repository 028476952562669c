// SPDX-License-Identifier: MIT
#include "files/firmware_file.h"

namespace trevanic {

FirmwareFile SplitChosenFile(std::string_view fullPath, std::string_view title) {
    // The folder is the path without the title and the separator in front of it.
    const std::size_t cut = title.size() + 1;
    const std::string_view folder = fullPath.size() >= cut ? fullPath.substr(0, fullPath.size() - cut) : "";
    return {std::string(folder), std::string(title)};
}

std::string_view DefaultStartAddress(std::string_view fileBoxText) {
    return fileBoxText.find("master_v") != std::string_view::npos ? kMasterStartAddress
                                                                  : kDefaultStartAddress;
}

} // namespace trevanic
