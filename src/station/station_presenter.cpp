// SPDX-License-Identifier: MIT
#include "station/station_presenter.h"

#include "upload/board_table.h"

#include <stdexcept>

namespace trevanic {

// Each state reads as one fixed phrase; only Flashing and Failed add detail taken from the slot
// itself.
std::string SlotStateText(const SlotView& slot) {
    switch (slot.state) {
    case SlotState::Waiting:
        return "Waiting for a board";
    case SlotState::Settling:
        return "Board found";
    case SlotState::Flashing:
        // A negative percent means the stage has none, so the text is just "Flashing"; a percent
        // of 45 gives "Flashing 45 %".
        return slot.percent >= 0 ? "Flashing " + std::to_string(slot.percent) + " %" : "Flashing";
    case SlotState::Ok:
        return "OK";
    case SlotState::Failed:
        // An empty cause gives a bare "FAILED" rather than a dangling colon.
        return slot.causeText.empty() ? "FAILED" : "FAILED: " + slot.causeText;
    case SlotState::Cancelled:
        return "Cancelled";
    }
    // Reached only for a value outside the listed states.
    return "";
}

// Settling and Flashing both read as busy; Waiting and Cancelled fall through to Quiet.
SlotTone SlotToneOf(SlotState state) {
    switch (state) {
    case SlotState::Settling:
    case SlotState::Flashing:
        return SlotTone::Busy;
    case SlotState::Ok:
        return SlotTone::Good;
    case SlotState::Failed:
        return SlotTone::Bad;
    case SlotState::Waiting:
    case SlotState::Cancelled:
        break;
    }
    return SlotTone::Quiet;
}

std::string CountersText(const StationCounters& counters) {
    return "OK " + std::to_string(counters.ok) + ", failed " + std::to_string(counters.failed) + ", total " +
           std::to_string(counters.total);
}

// The window opens idle with cleared counters; no station exists until the first start.
StationPresenter::StationPresenter(StationView& view, const StationShell& shell, std::string recordsFolder)
    : view_(view), services_(shell), recordsFolder_(std::move(recordsFolder)) {
    view_.ShowCounters(CountersText({}));
    view_.ShowRunning(false);
}

StationPresenter::~StationPresenter() = default;

// Expect is always left empty, so the hash shown before a run and the one the station runs with
// are built from the same job.
StationJob StationPresenter::JobOf(const StationJobInput& input) const {
    return {input.board, input.folder, input.fileName, input.startAddress, input.verify, std::nullopt};
}

void StationPresenter::JobChanged(const StationJobInput& input) {
    const FirmwareImage image = services_.system.ReadFirmware(input.folder + "/" + input.fileName);
    const auto boards = Boards();
    // An index outside the board table leaves the board name empty instead of failing.
    const std::string board = input.board >= 0 && static_cast<std::size_t>(input.board) < boards.size()
                                  ? std::string(boards[static_cast<std::size_t>(input.board)].listText)
                                  : "";
    // The file is read before the name is checked, so an empty name still reads folder + "/";
    // either failure shows the prompt in place of a hash.
    if (input.fileName.empty() || image.state != FileState::Read) {
        view_.ShowJob("Job: choose a firmware file");
        return;
    }
    view_.ShowJob("Job " + JobHash(JobOf(input), image.bytes) + ": " + board + ", " + input.fileName +
                  ", verify " + (input.verify ? "on" : "off"));
}

void StationPresenter::StartOrStop(const StationJobInput& input) {
    // The same button starts and stops: a started station is stopped and the window unlocked.
    if (IsRunning()) {
        station_->Stop();
        view_.ShowRunning(false);
        return;
    }
    // A station that is stopped but still busy refuses a new start until it is done.
    if (station_ && station_->IsBusy()) {
        view_.ShowProblem("The boards of the last run are still being let go; try again in a moment.");
        return;
    }
    const FirmwareImage image = services_.system.ReadFirmware(input.folder + "/" + input.fileName);
    if (input.fileName.empty() || image.state != FileState::Read) {
        view_.ShowProblem("Choose a firmware file that can be read.");
        return;
    }
    // The records folder is opened anew at each start; if that throws, its message is shown and
    // the previous station stays as it was.
    try {
        records_ = std::make_unique<RecordsFolder>(recordsFolder_);
    } catch (const std::runtime_error& error) {
        view_.ShowProblem(error.what());
        return;
    }
    // The slot names of the last run carry over to the next station.
    if (station_)
        names_ = station_->Names();
    const StationShell& services = services_;
    // Resetting first destroys the old station before the new one is built; assigning alone would
    // construct the new one while the old still exists.
    station_.reset();
    station_ = std::make_unique<Station>(
        StationServices{services.newRunner, services.system, services.tools, services.slotSource,
                        services.timers, services.clock, *records_, services.applicationFolder,
                        services.platform, services.causeId, services.findingId},
        *this, JobOf(input), FileSha256(image.bytes), names_);
    // Refreshes the job line from the same input the new station runs with.
    JobChanged(input);
    view_.ShowCounters(CountersText({}));
    view_.ShowRunning(true);
    station_->Start();
    // Drawn after Start, so the rows show the slots as the started station reports them.
    ShowRows();
}

// Before the first start there is no station, and device events are dropped.
void StationPresenter::SlotsChanged() {
    if (station_)
        station_->SlotsChanged();
}

void StationPresenter::SlotChanged(const SlotView&) {
    ShowRows();
}

// Each finished device replaces the counter line with the station's running totals.
void StationPresenter::DeviceFinished(const DeviceRecord&, const StationCounters& counters) {
    view_.ShowCounters(CountersText(counters));
}

// Every slot change rebuilds all rows from the station's current slots.
void StationPresenter::ShowRows() {
    if (!station_)
        return;
    std::vector<SlotRow> rows;
    for (const SlotView& slot : station_->Slots())
        rows.push_back({slot.name, slot.port, SlotStateText(slot), SlotToneOf(slot.state)});
    view_.ShowSlots(rows);
}

} // namespace trevanic
