// SPDX-License-Identifier: MIT
#include "station/station_clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace trevanic {

namespace {

// How far local time is ahead of UTC at `now`, from the two broken-down times: standard C++ has
// no portable call for the offset itself.
long UtcOffsetSeconds(const std::tm& local, const std::tm& utc) {
    const auto daysFromCivil = [](const std::tm& t) {
        // Days since the epoch of the proleptic Gregorian date (H. Hinnant's algorithm).
        int year = t.tm_year + 1900;
        const int month = t.tm_mon + 1;
        year -= month <= 2;
        const int era = (year >= 0 ? year : year - 399) / 400;
        const int yearOfEra = year - era * 400;
        const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + t.tm_mday - 1;
        const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return static_cast<long>(era) * 146097 + dayOfEra - 719468;
    };
    const auto secondsOf = [&](const std::tm& t) {
        return daysFromCivil(t) * 86400 + t.tm_hour * 3600L + t.tm_min * 60L + t.tm_sec;
    };
    return secondsOf(local) - secondsOf(utc);
}

} // namespace

std::string IsoTimeText(const std::tm& local, long offsetSeconds) {
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const int minutes = static_cast<int>(std::labs(offsetSeconds) / 60 % (100 * 60));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  minutes / 60, minutes % 60);
    return text;
}

std::string SystemStationClock::IsoNow() {
    const std::time_t now = std::time(nullptr);
    // Copied at once: both calls share one static buffer.
    const std::tm local = *std::localtime(&now);
    const std::tm utc = *std::gmtime(&now);
    return IsoTimeText(local, UtcOffsetSeconds(local, utc));
}

double SystemStationClock::SecondsNow() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

} // namespace trevanic
