// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace trevanic {

// The chosen firmware file as the upload command needs it.
struct FirmwareFile {
    std::string fileFolder; // without a trailing separator
    std::string fileName;
};

// Splits the dialog's full path at its title. The title is kept whole: cutting it at a space
// would name a file that does not exist.
FirmwareFile SplitChosenFile(std::string_view fullPath, std::string_view title);

inline constexpr std::string_view kDefaultStartAddress = "0x0000";
inline constexpr std::string_view kMasterStartAddress = "0x1000";

// kMasterStartAddress for firmware named by the "master_v" convention, kDefaultStartAddress otherwise.
std::string_view DefaultStartAddress(std::string_view fileBoxText);

} // namespace trevanic
