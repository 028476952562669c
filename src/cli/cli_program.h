// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_host.h"

#include <ostream>
#include <string>
#include <vector>

namespace trevanic::cli {

// The command line's whole work for the words after the program's name; the exit code.
int RunCommandLine(const std::vector<std::string>& words, CliHost& host, std::ostream& out,
                   std::ostream& err);

} // namespace trevanic::cli
