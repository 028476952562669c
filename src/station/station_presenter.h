// SPDX-License-Identifier: MIT
#pragma once

#include "station/records_folder.h"
#include "station/station.h"

#include <memory>
#include <string>
#include <vector>

namespace trevanic {

// How a slot's state reads at a distance; the shell picks the colour, the words say it too.
enum class SlotTone { Quiet, Busy, Good, Bad };

struct SlotRow {
    std::string name;
    std::string port;
    std::string state; // in words: "Waiting for a board", "Flashing 45 %", "FAILED: ..."
    SlotTone tone = SlotTone::Quiet;
    bool operator==(const SlotRow&) const = default;
};

std::string SlotStateText(const SlotView& slot);
SlotTone SlotToneOf(SlotState state);
std::string CountersText(const StationCounters& counters);

// The station window as the presenter sees it; each call sets one thing.
class StationView {
public:
    virtual ~StationView() = default;
    virtual void ShowJob(const std::string& text) = 0;
    virtual void ShowSlots(const std::vector<SlotRow>& rows) = 0;
    virtual void ShowCounters(const std::string& text) = 0;
    // Running: the button says Stop and the job's controls are locked.
    virtual void ShowRunning(bool running) = 0;
    virtual void ShowProblem(const std::string& text) = 0;
};

struct StationJobInput {
    int board = 0;
    std::string folder;
    std::string fileName;
    std::string startAddress;
    bool verify = true;
};

// What the window's shell gives the station; the records folder is opened at each start.
struct StationShell {
    std::function<std::unique_ptr<ProcessRunner>()> newRunner;
    SystemFacts& system;
    ToolProbe& tools;
    SlotSource& slotSource;
    StationTimers& timers;
    StationClock& clock;
    std::string applicationFolder;
    Platform platform = Platform::Posix;
    std::function<std::string(Cause)> causeId;
    std::function<std::string(FindingKind)> findingId;
};

// Every event of the station window: the job and its hash, Start and Stop, the rows.
class StationPresenter final : public StationObserver {
public:
    StationPresenter(StationView& view, const StationShell& shell, std::string recordsFolder);
    ~StationPresenter() override;

    void JobChanged(const StationJobInput& input);
    void StartOrStop(const StationJobInput& input);
    // The shell's device event or poll.
    void SlotsChanged();
    const std::string& RecordsFolderPath() const { return recordsFolder_; }
    bool IsRunning() const { return station_ && station_->IsStarted(); }

    void SlotChanged(const SlotView& slot) override;
    void DeviceFinished(const DeviceRecord& record, const StationCounters& counters) override;

private:
    StationJob JobOf(const StationJobInput& input) const;
    void ShowRows();

    StationView& view_;
    StationShell services_;
    std::string recordsFolder_;
    std::unique_ptr<RecordsFolder> records_;
    std::unique_ptr<Station> station_;
    SlotTable names_;
};

} // namespace trevanic
