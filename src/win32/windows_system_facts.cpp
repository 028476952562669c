// SPDX-License-Identifier: MIT
#include "win32/windows_system_facts.h"

#include "win32/scoped_handles.h"
#include "win32/utf.h"

#include <windows.h>

#include <array>

namespace trevanic::win32 {

namespace {

// Larger than any of the boards' flash as an Intel HEX file; what lies beyond is not read.
constexpr DWORD kLargestFirmwareBytes = 64 * 1024 * 1024;

} // namespace

std::string WindowsSystemFacts::UserName() {
    std::array<wchar_t, 257> name{};
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetUserNameW(name.data(), &size))
        return {};
    return Narrow(name.data());
}

std::string WindowsSystemFacts::PortHolder(const std::string&) {
    return {};
}

bool WindowsSystemFacts::NamesFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FirmwareImage WindowsSystemFacts::ReadFirmware(const std::string& path) {
    const std::wstring widePath = Widen(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {FileState::Missing, {}};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return {FileState::Unreadable, {}};
    const ScopedHandle file(CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return {FileState::Unreadable, {}};
    FirmwareImage image{FileState::Read, {}};
    std::array<char, 64 * 1024> buffer{};
    DWORD read = 0;
    while (image.bytes.size() < kLargestFirmwareBytes &&
           ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0)
        image.bytes.append(buffer.data(), read);
    return image;
}

} // namespace trevanic::win32
