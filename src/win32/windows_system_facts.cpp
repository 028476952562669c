// SPDX-License-Identifier: MIT
#include "win32/windows_system_facts.h"

#include "upload/firmware_read.h"
#include "win32/scoped_handles.h"
#include "win32/utf.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace trevanic::win32 {

namespace {

// Errors that say the path names nothing become Missing; any other, such as access denied, becomes
// Unreadable.
FileLook LookOfError(DWORD error) {
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
    return {missing ? FileKind::Missing : FileKind::Unreadable};
}

std::uint64_t SizeOf(DWORD high, DWORD low) {
    // High 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The firmware file through the Win32 API. Device names are judged by name alone, because
// opening a named pipe takes one of its server's connections and a COM port resets its board.
class WindowsFirmwareFile : public FirmwareFileAccess {
public:
    explicit WindowsFirmwareFile(const std::string& path) : path_(path), widePath_(Widen(path)) {}

    FileLook LookAt() override {
        // Any answer but Regular from the name check returns before the file system is asked.
        if (const FileKind device = WindowsDeviceKind(path_); device != FileKind::Regular)
            return {device};
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // Reads attributes and size without opening the file.
        if (!GetFileAttributesExW(widePath_.c_str(), GetFileExInfoStandard, &data))
            return LookOfError(GetLastError());
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return {FileKind::Folder};
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
            return {FileKind::Device};
        return {FileKind::Regular, SizeOf(data.nFileSizeHigh, data.nFileSizeLow)};
    }

    FileLook Open() override {
        // The sharing flags let other programs keep writing, renaming or deleting the file while
        // it is read. Assigning releases any handle from an earlier Open.
        file_ = ScopedHandle(CreateFileW(widePath_.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_.IsValid())
            return LookOfError(GetLastError());
        // The opened handle is classed again by type, since a path that passed the name check can
        // still reach a pipe or character device; only disk files go on.
        switch (GetFileType(file_.Get())) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_PIPE:
            return {FileKind::Pipe};
        case FILE_TYPE_CHAR:
            return {FileKind::Device};
        default:
            return {FileKind::Other};
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_.Get(), &size))
            return {FileKind::Unreadable};
        // size_ is set only for disk files, and Read uses it only to reserve space.
        size_ = static_cast<std::uint64_t>(size.QuadPart);
        return {FileKind::Regular, size_};
    }

    // Reads from the handle Open left, in chunks of up to 64 KiB, until most bytes are in or a
    // read returns none: a most of 100000 takes 65536, then 34464. A failed read drops everything
    // and returns nullopt.
    std::optional<std::string> Read(std::size_t most) override {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, most)));
        std::array<char, 64 * 1024> buffer{};
        while (bytes.size() < most) {
            const auto wanted = static_cast<DWORD>(std::min(buffer.size(), most - bytes.size()));
            DWORD got = 0;
            if (!ReadFile(file_.Get(), buffer.data(), wanted, &got, nullptr))
                return std::nullopt;
            if (got == 0)
                break;
            bytes.append(buffer.data(), got);
        }
        return bytes;
    }

private:
    std::string path_;
    std::wstring widePath_;
    ScopedHandle file_;
    std::uint64_t size_ = 0;
};

} // namespace

std::string WindowsSystemFacts::UserName() {
    std::array<wchar_t, 257> name{};
    DWORD size = static_cast<DWORD>(name.size());
    // A failed call, including a name longer than the buffer, gives an empty string.
    if (!GetUserNameW(name.data(), &size))
        return {};
    return Narrow(name.data());
}

std::string WindowsSystemFacts::PortHolder(const std::string&) {
    // Always empty, since no port holder is looked up here.
    return {};
}

bool WindowsSystemFacts::NamesFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    // True for any path that has attributes and is not a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FirmwareImage WindowsSystemFacts::ReadFirmware(const std::string& path) {
    // The file object closes its handle when it goes out of scope, after ReadFirmwareFile returns.
    WindowsFirmwareFile file(path);
    return ReadFirmwareFile(file);
}

} // namespace trevanic::win32
