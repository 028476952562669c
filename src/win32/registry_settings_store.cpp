// SPDX-License-Identifier: MIT
#include "win32/registry_settings_store.h"

#include "win32/utf.h"

#include <system_error>

namespace trevanic::win32 {

// Takes root and path as given and opens no key here, so each Read and Write names the key again,
// and a missing key shows up only when one of them runs.
RegistrySettingsStore::RegistrySettingsStore(HKEY root, std::wstring keyPath)
    : root_(root), keyPath_(std::move(keyPath)) {}

RegistrySettingsStore RegistrySettingsStore::ForApplication(std::string_view applicationName) {
    return RegistrySettingsStore(HKEY_CURRENT_USER, ApplicationSettingsKey(applicationName));
}

// Builds the path below the root from the application name and kSettingsSection, both widened from
// UTF-8 and joined by backslashes.
std::wstring ApplicationSettingsKey(std::string_view applicationName) {
    return L"Software\\VB and VBA Program Settings\\" + Widen(applicationName) + L"\\" +
           Widen(kSettingsSection);
}

std::string RegistrySettingsStore::Read(std::string_view key) {
    const std::wstring name = Widen(key);
    // Starts with room for 64 characters. On ERROR_MORE_DATA, RegGetValueW leaves the needed byte
    // count in bytes, the buffer grows to it and the loop asks again, so a value of 200 bytes
    // takes a second pass with 100 characters.
    std::wstring value(64, L'\0');
    for (;;) {
        auto bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        const LSTATUS status =
            RegGetValueW(root_, keyPath_.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
        // A missing value or key reads as an empty string, the same as a stored empty one.
        if (status == ERROR_FILE_NOT_FOUND)
            return {};
        if (status == ERROR_MORE_DATA) {
            value.resize(bytes / sizeof(wchar_t));
            continue;
        }
        // RRF_RT_REG_SZ makes a value of another type fail too, so such a value throws rather than
        // reading as empty.
        if (status != ERROR_SUCCESS)
            throw std::system_error(static_cast<int>(status), std::system_category(), "reading a setting");
        value.resize(bytes / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') // the count includes the terminator
            value.pop_back();
        return Narrow(value);
    }
}

void RegistrySettingsStore::Write(std::string_view key, std::string_view value) {
    const std::wstring name = Widen(key);
    const std::wstring data = Widen(value);
    // The byte count includes the terminator that c_str supplies, so the stored REG_SZ data ends
    // with it.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetKeyValueW(root_, keyPath_.c_str(), name.c_str(), REG_SZ, data.c_str(), bytes);
    if (status != ERROR_SUCCESS)
        throw std::system_error(static_cast<int>(status), std::system_category(), "writing a setting");
}

} // namespace trevanic::win32
