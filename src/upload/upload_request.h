// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic {

// The inputs of one upload command, taken from the window as they stand.
struct UploadRequest {
    int boardIndex = -1;
    std::string port;
    std::string folder; // the firmware file's folder, without a trailing separator
    std::string fileName;
    std::string startAddress;
};

} // namespace trevanic
