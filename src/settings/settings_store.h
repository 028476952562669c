// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace trevanic {

// The user's persistent settings: strings under the application's "Properties" section.
// Each implementation binds itself to the application name and the section.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // "" for a key that was never written.
    virtual std::string Read(std::string_view key) = 0;
    // May throw when the store cannot be written; callers decide whether that matters.
    virtual void Write(std::string_view key, std::string_view value) = 0;
};

inline constexpr std::string_view kSettingsSection = "Properties";

inline constexpr std::string_view kTopKey = "Form1.Top";
inline constexpr std::string_view kLeftKey = "Form1.Left";
inline constexpr std::string_view kPortKey = "Com";
inline constexpr std::string_view kFolderKey = "Path";
inline constexpr std::string_view kFileKey = "File";
inline constexpr std::string_view kVerifyKey = "Verify";
// The monitor after an upload; the rules for their values are in monitor/monitor_options.h.
inline constexpr std::string_view kMonitorKey = "Monitor";
inline constexpr std::string_view kMonitorRateKey = "MonitorBaud";
inline constexpr std::string_view kExpectKey = "Expect";
inline constexpr std::string_view kExpectTimeoutKey = "ExpectTimeout";

// "Verify": "1" reads the flash back after writing; anything else, a missing value too, does not.
constexpr bool VerifyFromSetting(std::string_view stored) {
    return stored == "1";
}
constexpr std::string_view VerifySetting(bool verify) {
    return verify ? "1" : "0";
}

} // namespace trevanic
