// SPDX-License-Identifier: MIT
#pragma once

#include "fakes/fake_services.h"
#include "fakes/fake_tool_probe.h"
#include "station/station.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace trevanic::testing {

// The places with a board, as a test sets them.
class FakeSlotSource : public SlotSource {
public:
    std::vector<SlotSighting> boards;
    std::vector<SlotSighting> Sightings() override { return boards; }
};

// Timers that fire only when the test says the time has come.
class FakeTimers : public StationTimers {
public:
    std::map<int, std::function<void()>> pending;
    std::vector<std::chrono::milliseconds> delays;

    int After(std::chrono::milliseconds delay, std::function<void()> handler) override {
        delays.push_back(delay);
        pending[next_] = std::move(handler);
        return next_++;
    }
    void Cancel(int timer) override { pending.erase(timer); }
    // Fires what is due now; what those handlers set up waits for the next call.
    void FireAll() {
        auto due = std::move(pending);
        pending.clear();
        for (auto& [id, handler] : due)
            handler();
    }

private:
    int next_ = 1;
};

// Each reading is a second later than the one before.
class FakeClock : public StationClock {
public:
    int readings = 0;
    std::string IsoNow() override {
        const int second = readings++;
        return "2026-12-13T10:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "+01:00";
    }
    double SecondsNow() override { return 1.25 * readings++; }
};

class FakeRecordSink : public RecordSink {
public:
    std::vector<DeviceRecord> records;
    std::map<std::string, std::string> logs; // file name -> what was written

    void Append(const DeviceRecord& record) override { records.push_back(record); }
    std::unique_ptr<DeviceLog> OpenLog(const std::string& fileName) override {
        return std::make_unique<Log>(logs[fileName]);
    }

private:
    class Log : public DeviceLog {
    public:
        explicit Log(std::string& text) : text_(text) {}
        void Write(std::string_view text) override { text_ += text; }

    private:
        std::string& text_;
    };
};

class RecordingStationObserver : public StationObserver {
public:
    std::map<std::string, SlotView> slots; // as last shown
    std::vector<StationCounters> countersShown;

    void SlotChanged(const SlotView& slot) override { slots[slot.location] = slot; }
    void DeviceFinished(const DeviceRecord&, const StationCounters& counters) override {
        countersShown.push_back(counters);
    }
};

} // namespace trevanic::testing
