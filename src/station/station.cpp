// SPDX-License-Identifier: MIT
#include "station/station.h"

#include "station/device_facts.h"
#include "upload/upload_run.h"

#include <algorithm>

namespace trevanic {

namespace {

// Enough of the tool's output to find what it said about the chip; the log file has all of it.
constexpr std::size_t kOutputKept = 256 * 1024;

// NoVerdict is recorded as failed, like Failed.
std::string VerdictWord(RunVerdict verdict) {
    switch (verdict) {
    case RunVerdict::Ok:
        return "ok";
    case RunVerdict::Cancelled:
        return "cancelled";
    case RunVerdict::Failed:
    case RunVerdict::NoVerdict:
        break;
    }
    return "failed";
}

// Maps a verdict word back to the slot's state; any word other than ok or cancelled shows as
// Failed.
SlotState StateOf(const std::string& verdict) {
    if (verdict == "ok")
        return SlotState::Ok;
    if (verdict == "cancelled")
        return SlotState::Cancelled;
    return SlotState::Failed;
}

} // namespace

// One board's run: its own runner and upload, its log file, and what the tool said.
class Station::SlotRun final : public UploadRunObserver {
public:
    // The order and the run services come from the station's job and services, and the port-list
    // callback asks the slot source afresh each time. startSeconds_ is read here, so the duration
    // covers the whole run, blocked starts included.
    SlotRun(Station& station, const SlotSighting& board, std::unique_ptr<ProcessRunner> runner,
            std::unique_ptr<DeviceLog> log, std::string startTime)
        : station_(station), board_(board), runner_(std::move(runner)), log_(std::move(log)),
          startTime_(std::move(startTime)), startSeconds_(station.services_.clock.SecondsNow()) {
        const auto& services = station.services_;
        const StationJob& job = station.job_;
        UploadOrder order{{job.board, board.port, job.folder, job.fileName, job.startAddress},
                          services.applicationFolder,
                          services.platform,
                          job.verify};
        RunServices runServices{*runner_, services.system, services.tools, [this] { return PortsNow(); }};
        upload_ = std::make_unique<UploadRun>(runServices, *this, std::move(order));
    }

    // Starts the tool, or ends at once with the check that forbids it.
    void Start() {
        // The log begins with the command line and every finding, before anything runs.
        RunNote(upload_->CommandLine());
        for (const Finding& finding : upload_->Findings())
            RunNote(finding.text);
        const auto& findings = upload_->Findings();
        const auto blocking = std::find_if(findings.begin(), findings.end(), Blocks);
        // Without a blocking finding the tool starts, and the record comes later through
        // RunFinished. Otherwise the first blocking finding ends the run at once as failed, with
        // its finding id as the cause.
        if (blocking == findings.end()) {
            upload_->Start();
            return;
        }
        // Cleared before Finish, which reaches RunEnded, so IsRunning and IsBusy already read
        // false when the record is reported.
        running_ = false;
        Finish("failed", station_.services_.findingId(blocking->kind), blocking->text);
    }

    void Cancel() {
        if (running_)
            upload_->Cancel();
    }
    void CancelAndWait() {
        if (running_)
            upload_->CancelAndWait();
    }
    bool IsRunning() const { return running_; }
    const SlotSighting& Board() const { return board_; }

    void RunNote(const std::string& text) override { log_->Write(text + "\n"); }
    void RunOutput(std::string_view chunk) override {
        log_->Write(chunk);
        // At most kOutputKept bytes are kept: with 10 bytes of room left, a 100-byte chunk adds
        // only its first 10. The log still gets every byte.
        if (output_.size() < kOutputKept)
            output_.append(chunk.substr(0, kOutputKept - output_.size()));
    }
    void RunProgress(const Progress& progress) override {
        station_.RunPercent(board_.location, progress.percent);
    }
    void RunCause(const std::optional<Diagnosis>&) override {}
    // A failure without a diagnosis is recorded with cause "other"; ok and cancelled runs without
    // one keep "none".
    void RunFinished(const RunOutcome& outcome) override {
        running_ = false;
        const std::string verdict = VerdictWord(outcome.verdict);
        std::string cause = "none";
        std::string causeText;
        if (outcome.cause) {
            cause = station_.services_.causeId(outcome.cause->cause);
            causeText = outcome.cause->what;
        } else if (verdict == "failed") {
            cause = "other";
            causeText = "The tool ended without saying why.";
        }
        Finish(verdict, cause, causeText);
    }

private:
    // Ports of every board sighted now, read from the slot source at the moment the upload asks.
    std::vector<std::string> PortsNow() {
        std::vector<std::string> ports;
        for (const auto& sighting : station_.services_.slotSource.Sightings())
            ports.push_back(sighting.port);
        return ports;
    }

    void Finish(const std::string& verdict, const std::string& cause, const std::string& causeText) {
        DeviceRecord record;
        record.time = startTime_;
        record.slot = board_.location;
        // The name is looked up when the run ends, so a rename during the run shows in the record.
        record.slotName = station_.names_.NameOf(board_.location);
        record.port = board_.port;
        record.serial = board_.serial;
        // Facts are taken from the kept output only, so anything past the first kOutputKept bytes
        // is not seen.
        record.device = DeviceFactsOf(output_);
        record.fileSha256 = station_.fileSha256_;
        record.verdict = verdict;
        record.cause = cause;
        // Filled by the expect check once the monitor can watch the board after its upload.
        record.expect = "none";
        record.durationSeconds = station_.services_.clock.SecondsNow() - startSeconds_;
        // Writes, for example, "Verdict: failed (other)", or "Verdict: ok" when the cause is none.
        log_->Write("Verdict: " + verdict + (cause == "none" ? "" : " (" + cause + ")") + "\n");
        station_.RunEnded(std::move(record), causeText);
    }

    Station& station_;
    const SlotSighting board_;
    std::unique_ptr<ProcessRunner> runner_; // before the upload, which holds it
    std::unique_ptr<DeviceLog> log_;
    std::unique_ptr<UploadRun> upload_;
    const std::string startTime_;
    const double startSeconds_;
    std::string output_;
    bool running_ = true;
};

Station::Station(const StationServices& services, StationObserver& observer, StationJob job,
                 std::string fileSha256, SlotTable names)
    : services_(services), observer_(observer), job_(std::move(job)), fileSha256_(std::move(fileSha256)),
      names_(std::move(names)) {}

// Pending settle timers are cancelled and each running run is waited for, so no timer or run calls
// back into the station after it is gone.
Station::~Station() {
    for (auto& [location, slot] : slots_) {
        if (slot.settleTimer)
            services_.timers.Cancel(slot.settleTimer);
        if (slot.run)
            slot.run->CancelAndWait();
    }
}

// SlotsChanged, with started_ already set, first takes in what the source shows now. A board still
// present that is idle, Waiting or Cancelled, and has no settle pending then gets a fresh arrival
// and settle. Slots showing Ok or Failed keep their result and are not flashed again.
void Station::Start() {
    started_ = true;
    SlotsChanged();
    for (auto& [location, slot] : slots_) {
        const bool idle = !slot.run || !slot.run->IsRunning();
        const bool unfinished =
            slot.view.state == SlotState::Waiting || slot.view.state == SlotState::Cancelled;
        if (slot.board && idle && unfinished && !slot.settleTimer)
            BoardArrived(slot, *slot.board);
    }
}

// A settling slot goes back to Waiting with its board kept, so a later Start picks it up. A
// running run is only asked to cancel, and its record comes when it ends.
void Station::Stop() {
    started_ = false;
    for (auto& [location, slot] : slots_) {
        if (slot.settleTimer) {
            services_.timers.Cancel(slot.settleTimer);
            slot.settleTimer = 0;
            slot.view.state = SlotState::Waiting;
            Show(slot);
        }
        if (slot.run)
            slot.run->Cancel();
    }
}

bool Station::IsBusy() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const auto& entry) { return entry.second.run && entry.second.run->IsRunning(); });
}

std::vector<SlotView> Station::Slots() const {
    std::vector<SlotView> views;
    for (const auto& [location, slot] : slots_)
        views.push_back(slot.view);
    return views;
}

void Station::Rename(const std::string& location, const std::string& name) {
    names_.Rename(location, name);
    if (const auto found = slots_.find(location); found != slots_.end()) {
        found->second.view.name = names_.NameOf(location);
        Show(found->second);
    }
}

// A sighting equal to the slot's board, with the same location, port and serial, changes nothing;
// a different one ends the old board and brings in the new. The second pass ends boards whose
// location is no longer sighted.
void Station::SlotsChanged() {
    const std::vector<SlotSighting> sightings = services_.slotSource.Sightings();
    for (const SlotSighting& sighting : sightings) {
        Slot& slot = SlotAt(sighting.location);
        if (slot.board == sighting)
            continue;
        if (slot.board)
            BoardLeft(slot);
        BoardArrived(slot, sighting);
    }
    for (auto& [location, slot] : slots_) {
        const bool stillThere = std::any_of(sightings.begin(), sightings.end(),
                                            [&](const SlotSighting& s) { return s.location == location; });
        if (slot.board && !stillThere)
            BoardLeft(slot);
    }
}

Station::Slot& Station::SlotAt(const std::string& location) {
    // A slot is made on first sight, takes its name from the table, and stays in the map.
    const auto [found, added] = slots_.try_emplace(location);
    if (added) {
        found->second.view.location = location;
        found->second.view.name = names_.NameOf(location);
    }
    return found->second;
}

// Clears the last run's percent and cause. When started, the run waits kSettleDelay; a pending
// timer is replaced, so each change restarts the wait.
void Station::BoardArrived(Slot& slot, const SlotSighting& sighting) {
    slot.board = sighting;
    slot.view.port = sighting.port;
    slot.view.percent = -1;
    slot.view.causeText.clear();
    if (slot.settleTimer)
        services_.timers.Cancel(slot.settleTimer);
    slot.settleTimer = 0;
    if (started_) {
        slot.view.state = SlotState::Settling;
        const std::string location = sighting.location;
        // The location is captured by value, and the handler finds the slot again through SlotAt
        // when it fires.
        slot.settleTimer = services_.timers.After(kSettleDelay, [this, location] { Settled(location); });
    } else {
        slot.view.state = SlotState::Waiting;
    }
    Show(slot);
}

void Station::BoardLeft(Slot& slot) {
    slot.board.reset();
    if (slot.settleTimer) {
        services_.timers.Cancel(slot.settleTimer);
        slot.settleTimer = 0;
    }
    // The view keeps showing the run. RunEnded then finds the board gone and sets the slot to
    // Waiting, unless another board is settling there.
    if (slot.run && slot.run->IsRunning()) {
        // Its record comes when the tool has ended; the slot waits again then.
        slot.run->Cancel();
        return;
    }
    // Only the location and name are kept; the port, cause and percent are cleared.
    slot.view = {slot.view.location, slot.view.name, "", SlotState::Waiting, -1, ""};
    Show(slot);
}

// The last look before the tool starts: the same board must still be in the same place. A port
// that moved to another slot since is flashed there, as that slot's board, after its own settle.
void Station::Settled(const std::string& location) {
    Slot& slot = SlotAt(location);
    // The timer has fired, so its id no longer names a pending timer.
    slot.settleTimer = 0;
    const auto sightings = services_.slotSource.Sightings();
    const auto now = std::find_if(sightings.begin(), sightings.end(),
                                  [&](const SlotSighting& s) { return s.location == location; });
    // The sightings are read again. If the board is gone, it has left; if a different sighting is
    // there, the settle restarts for the new board.
    if (now == sightings.end()) {
        BoardLeft(slot);
        return;
    }
    if (!slot.board || *now != *slot.board) {
        BoardArrived(slot, *now);
        return;
    }
    // While stopped nothing starts, and the board stays in the slot.
    if (!started_)
        return;
    if (slot.run && slot.run->IsRunning()) {
        // The board before this one is still being let go.
        slot.settleTimer = services_.timers.After(kSettleDelay, [this, location] { Settled(location); });
        return;
    }
    StartRun(slot);
}

void Station::StartRun(Slot& slot) {
    // The start time names the log file, so two runs in one slot within the same second share a
    // name, which OpenLog numbers.
    const std::string startTime = services_.clock.IsoNow();
    auto log = services_.records.OpenLog(DeviceLogName(startTime, slot.board->location));
    // Assigning here destroys the slot's previous, finished run.
    slot.run =
        std::make_unique<SlotRun>(*this, *slot.board, services_.newRunner(), std::move(log), startTime);
    // The slot is shown as Flashing before Start, because Start can end the run at once through a
    // blocking finding, and the state RunEnded sets must be the last one shown.
    slot.view.state = SlotState::Flashing;
    slot.view.percent = -1;
    Show(slot);
    slot.run->Start();
}

void Station::RunPercent(const std::string& location, int percent) {
    Slot& slot = SlotAt(location);
    // Progress for a slot no longer shown as Flashing, or an unchanged percent, draws nothing.
    if (slot.view.state != SlotState::Flashing || slot.view.percent == percent)
        return;
    slot.view.percent = percent;
    Show(slot);
}

void Station::RunEnded(DeviceRecord record, const std::string& causeText) {
    // Cancelled runs add to total only, so total can exceed ok plus failed.
    ++counters_.total;
    if (record.verdict == "ok")
        ++counters_.ok;
    else if (record.verdict == "failed")
        ++counters_.failed;
    // The record is appended before the view changes, whatever the slot shows.
    services_.records.Append(record);

    Slot& slot = SlotAt(record.slot);
    // Port and serial must match the record, and no settle may be pending. A board pulled mid-run
    // leaves the slot without a board, so the slot goes back to Waiting.
    const bool sameBoardStillThere = slot.board && slot.board->port == record.port &&
                                     slot.board->serial == record.serial && !slot.settleTimer;
    if (sameBoardStillThere) {
        slot.view.state = StateOf(record.verdict);
        slot.view.causeText = causeText;
    } else if (!slot.settleTimer) {
        slot.view = {slot.view.location, slot.view.name, "", SlotState::Waiting, -1, ""};
    }
    slot.view.percent = -1;
    // The observer gets the record before the slot's new view.
    observer_.DeviceFinished(record, counters_);
    Show(slot);
}

void Station::Show(Slot& slot) {
    observer_.SlotChanged(slot.view);
}

} // namespace trevanic
