// SPDX-License-Identifier: MIT
#include "files/typed_file.h"

#include "base/trimmed.h"

#include <algorithm>

namespace trevanic {

namespace {

// Explorer's "Copy as path" puts the path in double quotes, which no Windows name may hold.
std::string_view WithoutQuotes(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

bool IsSeparator(char c, Platform platform) {
    return c == '/' || (platform == Platform::Windows && c == '\\');
}

// Windows takes both slashes; the dialog gives backslashes, so the path is written the same way.
std::string InPlatformSeparators(std::string_view text, Platform platform) {
    std::string path(text);
    if (platform == Platform::Windows)
        std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool IsFullPath(std::string_view path, Platform platform) {
    if (platform == Platform::Posix)
        return path.starts_with('/');
    const bool driveRooted = path.size() >= 3 && path[1] == ':' && IsSeparator(path[2], platform);
    return driveRooted || (!path.empty() && IsSeparator(path[0], platform));
}

} // namespace

std::optional<ChosenFile> TypedFile(std::string_view text, std::string_view lastFolder, Platform platform) {
    const std::string_view typed =
        platform == Platform::Windows ? WithoutQuotes(Trimmed(text)) : Trimmed(text);
    if (typed.empty() || IsSeparator(typed.back(), platform))
        return std::nullopt;
    std::string path = InPlatformSeparators(typed, platform);
    if (!IsFullPath(path, platform)) {
        // "C:a.hex" means a folder of drive C: that only a console's current directory knows.
        const bool driveRelative = platform == Platform::Windows && path.size() >= 2 && path[1] == ':';
        if (lastFolder.empty() || driveRelative)
            return std::nullopt;
        const char separator = platform == Platform::Windows ? '\\' : '/';
        const bool folderEndsInSeparator = IsSeparator(lastFolder.back(), platform);
        path = std::string(lastFolder) + (folderEndsInSeparator ? "" : std::string(1, separator)) + path;
    }
    const std::size_t cut = path.find_last_of(platform == Platform::Windows ? "\\" : "/");
    return ChosenFile{path, path.substr(cut + 1)};
}

} // namespace trevanic
