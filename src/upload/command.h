// SPDX-License-Identifier: MIT
#pragma once

#include "base/platform.h"

#include <string>
#include <vector>

namespace trevanic {

// Part of one argument. Quoted pieces (tool and firmware paths) always stand in double quotes on
// the Windows command line; plain pieces are written as they are unless that would let them
// split into several arguments.
struct ArgumentPiece {
    std::string text;
    bool quoted = false;
};

using Argument = std::vector<ArgumentPiece>;

// A program and its arguments. It is started as a list where the system allows it; on Windows it
// becomes one command line that the standard argument rules split back into the same list.
class Command {
public:
    Command() = default;
    explicit Command(std::vector<Argument> arguments) : arguments_(std::move(arguments)) {}

    bool IsEmpty() const { return arguments_.empty(); }
    std::string Program() const;
    // The arguments after the program.
    std::vector<std::string> Arguments() const;
    std::string WindowsCommandLine() const;
    // What a user may paste into a POSIX shell to run the same command.
    std::string PosixCommandLine() const;
    std::string CommandLine(Platform platform) const;

private:
    std::vector<Argument> arguments_;
};

} // namespace trevanic
