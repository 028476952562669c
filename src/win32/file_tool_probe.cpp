// SPDX-License-Identifier: MIT
#include "win32/file_tool_probe.h"

#include "win32/utf.h"

#include <windows.h>

namespace trevanic::win32 {

bool FileToolProbe::IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows runs any file the search hands it by its extension; there is no executable bit.
bool FileToolProbe::IsExecutable(const std::string& path) {
    return IsFile(path);
}

bool FileToolProbe::IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The tools folder holds copies, not links.
std::string FileToolProbe::RealPath(const std::string& path) {
    return path;
}

std::optional<std::string> FileToolProbe::FindOnPath(const std::string&) {
    return std::nullopt;
}

std::string FileToolProbe::HomeFolder() {
    return {};
}

std::vector<std::string> FileToolProbe::ListFolder(const std::string&) {
    return {};
}

} // namespace trevanic::win32
