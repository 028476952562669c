// SPDX-License-Identifier: MIT
#pragma once

#include "upload/tool_locator.h"

#include <map>
#include <set>
#include <string>

namespace trevanic::testing {

// A system of a few files and a PATH. Tests that are not about the tools leave everyFileExists
// on, so every command's tools are found where its table names them.
class FakeToolProbe : public ToolProbe {
public:
    bool everyFileExists = true;
    std::map<std::string, bool> files;         // path -> executable
    std::map<std::string, std::string> onPath; // program name -> full path
    std::map<std::string, std::string> links;  // path -> where it leads
    std::set<std::string> folders;             // besides those that hold one of the files
    std::string home;

    bool IsFile(const std::string& path) override { return everyFileExists || files.contains(path); }
    bool IsExecutable(const std::string& path) override {
        const auto file = files.find(path);
        return everyFileExists || (file != files.end() && file->second);
    }
    bool IsFolder(const std::string& path) override {
        if (everyFileExists)
            return false;
        if (folders.contains(path))
            return true;
        for (const auto& [file, executable] : files) {
            if (file.starts_with(path + "/") || file.starts_with(path + "\\"))
                return true;
        }
        return false;
    }
    std::string RealPath(const std::string& path) override {
        const auto link = links.find(path);
        return link == links.end() ? path : link->second;
    }
    std::optional<std::string> FindOnPath(const std::string& name) override {
        const auto found = onPath.find(name);
        return found == onPath.end() ? std::nullopt : std::optional(found->second);
    }
    std::string HomeFolder() override { return home; }
    // The names directly inside the folder, taken from the paths of the files below it.
    std::vector<std::string> ListFolder(const std::string& path) override {
        const std::string prefix = path + "/";
        std::set<std::string> names;
        for (const auto& [file, executable] : files) {
            if (file.starts_with(prefix))
                names.insert(file.substr(prefix.size(), file.find('/', prefix.size()) - prefix.size()));
        }
        return {names.begin(), names.end()};
    }
};

} // namespace trevanic::testing
