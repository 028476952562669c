// SPDX-License-Identifier: MIT
#include "upload/firmware_read.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace trevanic {

namespace {

// Other, and any kind the switch does not name, falls through to Special; Refusal never passes
// Regular here, so the Read case serves only callers that map a regular kind directly.
FileState StateOf(FileKind kind) {
    switch (kind) {
    case FileKind::Missing:
        return FileState::Missing;
    case FileKind::Unreadable:
        return FileState::Unreadable;
    case FileKind::Regular:
        return FileState::Read;
    case FileKind::Folder:
        return FileState::Folder;
    case FileKind::Pipe:
        return FileState::Pipe;
    case FileKind::Device:
        return FileState::Device;
    case FileKind::Socket:
        return FileState::Socket;
    case FileKind::Other:
        break;
    }
    return FileState::Special;
}

// A look that rules out reading, or nullopt when the file may be read.
std::optional<FirmwareImage> Refusal(const FileLook& look) {
    // Kinds other than Regular are refused before the size is looked at, since the size is only
    // kept for a regular file; the image comes back with no bytes.
    if (look.kind != FileKind::Regular)
        return FirmwareImage{StateOf(look.kind), {}};
    // The limit is exclusive: a file of exactly 4194304 bytes passes, one of 4194305 is TooLarge.
    if (look.size > kLargestFlashBytes)
        return FirmwareImage{FileState::TooLarge, {}};
    return std::nullopt;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Only the first prefix.size() bytes are compared, folded through tolower on unsigned char so
// bytes above 0x7F never reach it as negative values; StartsWithNoCase("PIPE\\x", "pipe") is true.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Equal lengths plus a matching prefix make a whole-string comparison that ignores case.
bool EqualsNoCase(std::string_view text, std::string_view other) {
    return text.size() == other.size() && StartsWithNoCase(text, other);
}

// A letter, a colon and a separator, as in "C:\fw.bin" after the namespace prefix.
bool IsDriveRoot(std::string_view rest) {
    return rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':' &&
           IsSeparator(rest[2]);
}

// "\\server\pipe\name" is a pipe on another machine.
bool IsRemotePipe(std::string_view path) {
    // A single leading separator is an ordinary rooted path. For "\\srv\pipe\a" the server ends at
    // the separator after "srv", the rest is "pipe\a" and the result is true; without a separator
    // after the server name it is false.
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
        return false;
    const auto serverEnd = std::find_if(path.begin() + 2, path.end(), IsSeparator);
    if (serverEnd == path.end())
        return false;
    const std::string_view rest = path.substr(static_cast<std::size_t>(serverEnd - path.begin()) + 1);
    // The size check keeps rest[4] in range, so "pipe" alone or "pipes\x" is not a pipe.
    return StartsWithNoCase(rest, "pipe") && rest.size() > 4 && IsSeparator(rest[4]);
}

// "\\.\" and "\\?\" lead into the object namespace, where files are reached only through a drive,
// a UNC share or a volume; everything else there is a device.
std::optional<FileKind> NamespaceKind(std::string_view path) {
    // Either separator is accepted in each position, so "//./COM3" is judged like "\\.\COM3".
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) ||
        (path[2] != '.' && path[2] != '?') || !IsSeparator(path[3]))
        return std::nullopt;
    const std::string_view rest = path.substr(4);
    // Pipes are judged before the forms that lead to files, so "\\.\pipe\x" is a Pipe.
    if (StartsWithNoCase(rest, "pipe") && rest.size() > 4 && IsSeparator(rest[4]))
        return FileKind::Pipe;
    if (IsDriveRoot(rest) || StartsWithNoCase(rest, "UNC\\") || StartsWithNoCase(rest, "UNC/") ||
        StartsWithNoCase(rest, "Volume{"))
        return FileKind::Regular;
    // Anything else there, such as "\\.\COM3" or "\\.\PhysicalDrive0", is a Device.
    return FileKind::Device;
}

// The names Windows keeps for devices in every folder, whatever extension follows them.
bool IsReservedDeviceName(std::string_view path) {
    // The colon counts as a separator too, so "dir/NUL" and "C:NUL" both reduce to the name "NUL".
    const auto lastSeparator = path.find_last_of("\\/:");
    std::string_view name = lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
    // The name ends at its first dot, then trailing spaces go: "nul .txt" becomes "nul " and then
    // "nul".
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    if (std::any_of(kPlain.begin(), kPlain.end(), [&](std::string_view n) { return EqualsNoCase(name, n); }))
        return true;
    const bool numbered = StartsWithNoCase(name, "COM") || StartsWithNoCase(name, "LPT");
    // At least four bytes, so a bare "COM" or "LPT" is an ordinary name.
    if (!numbered || name.size() < 4)
        return false;
    const std::string_view number = name.substr(3);
    // "COM3" passes; "COM0" and "COM10" do not. The superscripts are two-byte sequences, compared
    // byte by byte.
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3"; // superscript 1, 2, 3
}

} // namespace

// The look comes before any open, and the open's own answer is checked again, so a path replaced
// in between by a FIFO or a device is still refused.
FirmwareImage ReadFirmwareFile(FirmwareFileAccess& file) {
    if (auto refused = Refusal(file.LookAt()))
        return *refused;
    if (auto refused = Refusal(file.Open()))
        return *refused;
    // One byte beyond the largest flash tells a file that grew since it was looked at.
    auto bytes = file.Read(static_cast<std::size_t>(kLargestFlashBytes) + 1);
    // A failed read gives Unreadable with no bytes, not a partial image.
    if (!bytes)
        return {FileState::Unreadable, {}};
    // Read returns at most one byte past the limit, so any longer result means the file grew past
    // the largest flash after it was looked at.
    if (bytes->size() > kLargestFlashBytes)
        return {FileState::TooLarge, {}};
    return {FileState::Read, std::move(*bytes)};
}

// The namespace forms are judged first, then remote pipes, then reserved names in any folder;
// "COM3.hex" is a Device, "fw.hex" is Regular.
FileKind WindowsDeviceKind(std::string_view path) {
    if (const auto kind = NamespaceKind(path))
        return *kind;
    if (IsRemotePipe(path))
        return FileKind::Pipe;
    return IsReservedDeviceName(path) ? FileKind::Device : FileKind::Regular;
}

} // namespace trevanic
