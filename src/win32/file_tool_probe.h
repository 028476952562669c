// SPDX-License-Identifier: MIT
#pragma once

#include "upload/tool_locator.h"

namespace trevanic::win32 {

// The Windows program keeps every tool in its tools folder, so the search only asks whether a
// file is there; the PATH, the home folder and folder listings are never consulted.
class FileToolProbe : public ToolProbe {
public:
    bool IsFile(const std::string& path) override;
    bool IsExecutable(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    std::string RealPath(const std::string& path) override;
    std::optional<std::string> FindOnPath(const std::string& name) override;
    std::string HomeFolder() override;
    std::vector<std::string> ListFolder(const std::string& path) override;
};

} // namespace trevanic::win32
