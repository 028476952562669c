// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic {

// The files a board's command runs with; a board that needs no configuration or script leaves
// that path empty.
struct ToolPaths {
    std::string program;
    std::string config; // avrdude.conf
    std::string script; // upload.py
};

} // namespace trevanic
