// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trevanic {

// The rates the monitor offers; 74880 is what an ESP8266 prints its boot messages at.
std::span<const int> MonitorRates();
inline constexpr int kDefaultMonitorRate = 115200;
inline constexpr double kDefaultExpectSeconds = 10;
inline constexpr double kLongestExpectSeconds = 3600;

// What the monitor after an upload is asked to do, as the settings keep it.
struct MonitorOptions {
    bool enabled = false;
    int rate = kDefaultMonitorRate;
    std::string expectText; // empty: no check
    double expectSeconds = kDefaultExpectSeconds;

    bool operator==(const MonitorOptions&) const = default;
};

// A rate as typed or stored: one of the offered ones, else nothing.
std::optional<int> ParseMonitorRate(std::string_view text);
// A time limit in seconds ("10", "2.5"): more than 0 and at most an hour, else nothing.
std::optional<double> ParseExpectSeconds(std::string_view text);

// The settings' rule: "Monitor" is "1" or off; "MonitorBaud" an offered rate or 115200;
// "ExpectTimeout" a valid limit or 10 s; "Expect" as written.
MonitorOptions MonitorOptionsFromSettings(std::string_view monitor, std::string_view rate,
                                          std::string_view expectText, std::string_view expectSeconds);

std::string RateText(int rate);
std::string ExpectSecondsText(double seconds);

} // namespace trevanic
