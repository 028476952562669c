// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>

namespace trevanic {

// The station's two clocks: the wall time a record shows and a steady one for durations.
class StationClock {
public:
    virtual ~StationClock() = default;
    // ISO 8601 local time with the UTC offset: 2026-12-13T10:21:35+01:00.
    virtual std::string IsoNow() = 0;
    virtual double SecondsNow() = 0;
};

// The computer's clocks.
class SystemStationClock final : public StationClock {
public:
    std::string IsoNow() override;
    double SecondsNow() override;
};

// A local time and its distance from UTC as ISO 8601 text.
std::string IsoTimeText(const std::tm& local, long offsetSeconds);

} // namespace trevanic
