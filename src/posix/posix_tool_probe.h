// SPDX-License-Identifier: MIT
#pragma once

#include "upload/tool_locator.h"

namespace trevanic::posix {

// The tool search on this system's files and PATH, through POSIX calls; the window and the command
// line search alike.
class PosixToolProbe : public ToolProbe {
public:
    bool IsFile(const std::string& path) override;
    bool IsExecutable(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    std::string RealPath(const std::string& path) override;
    std::optional<std::string> FindOnPath(const std::string& name) override;
    std::string HomeFolder() override;
    std::vector<std::string> ListFolder(const std::string& path) override;
};

// The program a name without '/' stands for on the PATH; a path is taken as it is when it can run.
std::optional<std::string> FindProgramOnPath(const std::string& name);

} // namespace trevanic::posix
