// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings_store.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace trevanic::win32 {

// Settings as string values of one registry key, where Windows programs of this kind keep them:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application>\Properties.
class RegistrySettingsStore : public SettingsStore {
public:
    RegistrySettingsStore(HKEY root, std::wstring keyPath);

    static RegistrySettingsStore ForApplication(std::string_view applicationName);

    std::string Read(std::string_view key) override;
    void Write(std::string_view key, std::string_view value) override;

private:
    HKEY root_;
    std::wstring keyPath_;
};

// The key below HKEY_CURRENT_USER that holds an application's settings.
std::wstring ApplicationSettingsKey(std::string_view applicationName);

} // namespace trevanic::win32
