// SPDX-License-Identifier: MIT
#pragma once

#include "upload/tool_locator.h"

namespace trevanic::qt {

// The tool search on this system's files and PATH.
class SystemToolProbe : public ToolProbe {
public:
    bool IsFile(const std::string& path) override;
    bool IsExecutable(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    std::string RealPath(const std::string& path) override;
    std::optional<std::string> FindOnPath(const std::string& name) override;
    std::string HomeFolder() override;
    std::vector<std::string> ListFolder(const std::string& path) override;
};

} // namespace trevanic::qt
