// SPDX-License-Identifier: MIT
#include "posix/posix_tool_probe.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevanic::posix {

namespace {

bool IsRegular(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

// A link counts as the file it leads to, so a link that has gone counts as missing.
bool PosixToolProbe::IsFile(const std::string& path) {
    return IsRegular(path);
}

bool PosixToolProbe::IsExecutable(const std::string& path) {
    return IsRegular(path) && ::access(path.c_str(), X_OK) == 0;
}

bool PosixToolProbe::IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The path with every link resolved; the path as it is when it cannot be resolved.
std::string PosixToolProbe::RealPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? path : real.string();
}

std::optional<std::string> PosixToolProbe::FindOnPath(const std::string& name) {
    return FindProgramOnPath(name);
}

// As a shell finds it: each PATH entry in turn, an empty one meaning the current folder.
std::optional<std::string> FindProgramOnPath(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string::npos)
        return IsRegular(name) && ::access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    const std::string_view entries = path ? path : "";
    for (std::size_t start = 0; start <= entries.size();) {
        const std::size_t end = std::min(entries.find(':', start), entries.size());
        const std::filesystem::path folder(start == end ? std::string_view(".")
                                                        : entries.substr(start, end - start));
        const std::string candidate = (folder / name).string();
        if (IsRegular(candidate) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::string PosixToolProbe::HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()))
        return user->pw_dir;
    return {};
}

std::vector<std::string> PosixToolProbe::ListFolder(const std::string& path) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end()); // the system's order is no order at all
    return names;
}

} // namespace trevanic::posix
