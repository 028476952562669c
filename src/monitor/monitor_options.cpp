// SPDX-License-Identifier: MIT
#include "monitor/monitor_options.h"

#include "monitor/expect_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace trevanic {

namespace {

// This is also the order in which the rates are offered.
constexpr std::array kRates{9600, 19200, 38400, 57600, 74880, 115200, 230400, 460800, 921600};

} // namespace

std::span<const int> MonitorRates() {
    return kRates;
}

std::optional<int> ParseMonitorRate(std::string_view text) {
    int rate = 0;
    // from_chars takes no leading whitespace or '+', and the end check rejects trailing text. So
    // "115200 " and "+9600" give nothing, and so does an empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (std::find(kRates.begin(), kRates.end(), rate) == kRates.end())
        return std::nullopt;
    return rate;
}

std::optional<double> ParseExpectSeconds(std::string_view text) {
    double seconds = 0;
    // The empty check comes first in the condition, but from_chars already fails on empty input.
    // Exponent forms such as "1e1" are accepted and read as 10.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // from_chars can read "inf" and "nan", which isfinite rejects. The range is above 0 and up to
    // 3600: "0" gives nothing, while "3600" is kept.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > kLongestExpectSeconds)
        return std::nullopt;
    return seconds;
}

MonitorOptions MonitorOptionsFromSettings(std::string_view monitor, std::string_view rate,
                                          std::string_view expectText, std::string_view expectSeconds) {
    MonitorOptions options;
    // Only exactly "1" turns the monitor on; "true" or "01" leave it off.
    options.enabled = monitor == "1";
    // An unknown or malformed rate, such as "9601", falls back to 115200 without notice.
    options.rate = ParseMonitorRate(rate).value_or(kDefaultMonitorRate);
    // The expect text is kept untrimmed, so spaces around it are part of what is searched for.
    options.expectText = std::string(expectText);
    options.expectSeconds = ParseExpectSeconds(expectSeconds).value_or(kDefaultExpectSeconds);
    return options;
}

std::string RateText(int rate) {
    return std::to_string(rate);
}

std::string ExpectSecondsText(double seconds) {
    // Uses the sentences' format: 10 is written as "10", and a stored 2.54 is written back as
    // "2.5".
    return SecondsText(seconds);
}

} // namespace trevanic
