// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic::cli {

// The short usage for an error; the full help with every command, examples and the exit codes.
std::string UsageText();
std::string HelpText();
std::string VersionText();

} // namespace trevanic::cli
