// SPDX-License-Identifier: MIT
#pragma once

#include "base/platform.h"
#include "station/device_record.h"
#include "station/record_sink.h"
#include "station/slot_table.h"
#include "station/station_clock.h"
#include "station/station_job.h"
#include "upload/diagnosis.h"
#include "upload/finding.h"
#include "upload/process_runner.h"
#include "upload/system_facts.h"
#include "upload/tool_locator.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevanic {

// A board in a place, as the system shows it now.
struct SlotSighting {
    std::string location; // stable: the by-path name on Linux, the location path on Windows
    std::string port;     // the device path the tool is given
    std::string serial;   // the USB adapter's serial number; empty when it has none
    bool operator==(const SlotSighting&) const = default;
};

// The places with a board in them now. Asked on every change and once more right before a tool
// starts.
class SlotSource {
public:
    virtual ~SlotSource() = default;
    virtual std::vector<SlotSighting> Sightings() = 0;
};

// One-shot timers on the shell's event loop.
class StationTimers {
public:
    virtual ~StationTimers() = default;
    virtual int After(std::chrono::milliseconds delay, std::function<void()> handler) = 0;
    virtual void Cancel(int timer) = 0;
};

enum class SlotState {
    Waiting,  // no board
    Settling, // a board just arrived; its run starts after the settle delay
    Flashing,
    Ok,
    Failed, // until the board is unplugged
    Cancelled,
};

struct SlotView {
    std::string location;
    std::string name;
    std::string port; // empty while no board is there
    SlotState state = SlotState::Waiting;
    int percent = -1;      // while flashing, when the tool says
    std::string causeText; // a failure in plain words
    bool operator==(const SlotView&) const = default;
};

struct StationCounters {
    int ok = 0;
    int failed = 0;
    int total = 0; // cancelled runs count here only
    bool operator==(const StationCounters&) const = default;
};

// What the station tells the one who shows it; every call comes from the event loop.
class StationObserver {
public:
    virtual ~StationObserver() = default;
    virtual void SlotChanged(const SlotView& slot) = 0;
    virtual void DeviceFinished(const DeviceRecord& record, const StationCounters& counters) = 0;
};

struct StationServices {
    // Each slot's run gets a runner of its own: a runner keeps one tool at a time.
    std::function<std::unique_ptr<ProcessRunner>()> newRunner;
    SystemFacts& system;
    ToolProbe& tools;
    SlotSource& slotSource;
    StationTimers& timers;
    StationClock& clock;
    RecordSink& records;
    std::string applicationFolder;
    Platform platform = Platform::Posix;
    // The stable cause ids of the records (the command line's table).
    std::function<std::string(Cause)> causeId;
    std::function<std::string(FindingKind)> findingId;
};

// Flashes every board that appears in a slot with one job, each slot on its own run, and keeps a
// record of each. The shell reports changes in the slots and draws what it is told.
class Station {
public:
    // Long enough for the adapter's links and permissions to settle, short enough to feel at once.
    static constexpr std::chrono::milliseconds kSettleDelay{300};

    Station(const StationServices& services, StationObserver& observer, StationJob job,
            std::string fileSha256, SlotTable names = SlotTable());
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Takes the slots as they are: boards already plugged in are flashed too.
    void Start();
    // Cancels the runs in progress (their records say so) and starts no more.
    void Stop();
    // Something in the slots may have changed; the shell calls this on every device event or poll.
    void SlotsChanged();

    bool IsStarted() const { return started_; }
    // Whether a run is still on its way to its record.
    bool IsBusy() const;
    const StationJob& Job() const { return job_; }
    const StationCounters& Counters() const { return counters_; }
    std::vector<SlotView> Slots() const;
    void Rename(const std::string& location, const std::string& name);
    const SlotTable& Names() const { return names_; }

private:
    class SlotRun;
    struct Slot {
        SlotView view;
        std::optional<SlotSighting> board; // the board in the slot now
        int settleTimer = 0;
        std::unique_ptr<SlotRun> run; // kept after its end until the next one replaces it
    };

    void BoardArrived(Slot& slot, const SlotSighting& sighting);
    void BoardLeft(Slot& slot);
    void Settled(const std::string& location);
    void StartRun(Slot& slot);
    void RunPercent(const std::string& location, int percent);
    void RunEnded(DeviceRecord record, const std::string& causeText);
    void Show(Slot& slot);
    Slot& SlotAt(const std::string& location);

    StationServices services_;
    StationObserver& observer_;
    const StationJob job_;
    const std::string fileSha256_;
    SlotTable names_;
    std::map<std::string, Slot> slots_;
    StationCounters counters_;
    bool started_ = false;
};

} // namespace trevanic
