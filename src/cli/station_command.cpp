// SPDX-License-Identifier: MIT
#include "cli/station_command.h"

#include "cli/exit_codes.h"
#include "cli/text_escape.h"
#include "station/by_path_slots.h"
#include "station/records_folder.h"
#include "upload/board_table.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace trevanic::cli {

namespace {

// Often enough that a board starts well within a second of its link appearing.
constexpr std::chrono::milliseconds kSlotPoll{100};

// Both parts go through u8path so they are read as UTF-8. The / operator gives "fw/a.hex" for "fw"
// and "a.hex" on POSIX, but an absolute name replaces the folder entirely.
std::string JoinedPath(const std::string& folder, const std::string& name) {
    return (std::filesystem::u8path(folder) / std::filesystem::u8path(name)).string();
}

// A slot named by the user's name and its location.
std::string SlotText(const std::string& name, const std::string& location) {
    // For the name "left" and the location "1-1.2" this gives "left (1-1.2)".
    return name + " (" + location + ")";
}

// Turns the station's events into output lines. With json set, only finished devices and counters
// are written, and only to out, so standard error stays silent.
class StationLines final : public StationObserver {
public:
    StationLines(std::ostream& out, std::ostream& err, bool json) : out_(out), err_(err), json_(json) {}

    // Only the Settling state is announced, once per change into it; every other state, and every
    // JSON run, prints nothing.
    void SlotChanged(const SlotView& slot) override {
        if (json_ || slot.state != SlotState::Settling)
            return;
        // The whole line is escaped because the slot name, location and port can all carry bytes
        // that are not UTF-8.
        err_ << WithInvalidUtf8Escaped(SlotText(slot.name, slot.location) + ": board on " + slot.port)
             << "\n";
        // Flushed so the line shows as soon as a board is seen, not when the buffer fills.
        err_.flush();
    }

    void DeviceFinished(const DeviceRecord& record, const StationCounters& counters) override {
        if (json_) {
            // Each finished device gives two JSON lines: its record, then the running counters.
            out_ << "{\"event\":\"device\"," << RecordJsonMembers(record) << "}\n";
            out_ << "{\"event\":\"counters\",\"ok\":" << counters.ok << ",\"failed\":" << counters.failed
                 << ",\"total\":" << counters.total << "}\n";
        } else {
            // "ok" and "cancelled" map to fixed words. Any other verdict text, an empty one
            // included, counts as a failure and shows its cause, as in "FAILED (x)".
            std::string verdict = record.verdict == "ok"          ? "OK"
                                  : record.verdict == "cancelled" ? "CANCELLED"
                                                                  : "FAILED (" + record.cause + ")";
            out_ << WithInvalidUtf8Escaped(record.time + "  " + SlotText(record.slotName, record.slot) +
                                           "  " + record.port + "  " + verdict + "  " +
                                           TwoDecimals(record.durationSeconds) + " s")
                 << "\n";
            // The counters line follows every device. It holds only numbers, so it needs no
            // escaping.
            out_ << "OK " << counters.ok << ", failed " << counters.failed << ", total " << counters.total
                 << "\n";
        }
        // Flushed so a script reading a pipe sees each device the moment it finishes.
        out_.flush();
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    bool json_;
};

// The slot folder is looked at again and again; the loop's timers carry the looking.
class SlotPolling {
public:
    // The first poll is scheduled at once. Each poll schedules the next, so exactly one timer is
    // pending at a time and timer_ holds its id.
    SlotPolling(StationTimers& timers, Station& station) : timers_(timers), station_(station) { Next(); }
    // Cancelling the pending timer keeps its callback, which captures this, from running after
    // destruction.
    ~SlotPolling() { timers_.Cancel(timer_); }
    // Copying is deleted because the pending callback is bound to this object's address.
    SlotPolling(const SlotPolling&) = delete;
    SlotPolling& operator=(const SlotPolling&) = delete;

private:
    void Next() {
        // Rescheduling from inside the callback replaces timer_ with the new id each round.
        timer_ = timers_.After(kSlotPoll, [this] {
            // Called every interval whether or not the slot folder changed.
            station_.SlotsChanged();
            Next();
        });
    }

    StationTimers& timers_;
    Station& station_;
    int timer_ = 0;
};

} // namespace

// Checks the timers, firmware and records folder first. It builds the station, prints a banner,
// then serves the event loop until Ctrl+C with no board in progress.
int RunStation(const CliOptions& options, const FirmwareFile& file, CliHost& host, std::ostream& out,
               std::ostream& err) {
    StationTimers* timers = host.Timers();
    // Without timers neither slot polling nor the station can run, so the command stops before
    // reading anything.
    if (!timers) {
        err << "trevanic-cli: the station is not available on this system yet\n";
        return kOtherFailure;
    }
    const std::string path = JoinedPath(file.fileFolder, file.fileName);
    // The firmware is read once, up front. An unreadable file ends with kFileProblem before any
    // records folder is made.
    const FirmwareImage image = host.System().ReadFirmware(path);
    if (image.state != FileState::Read) {
        err << "trevanic-cli: " << WithInvalidUtf8Escaped("\"" + path + "\" cannot be read") << "\n";
        return kFileProblem;
    }

    // expect starts empty and is set only when the option was given.
    StationJob job{options.board,   file.fileFolder,   file.fileName,
                   options.address, !options.noVerify, std::nullopt};
    if (!options.expect.empty())
        job.expect = options.expect;
    // Without --records the folder sits in the current folder under kDefaultRecordsFolder.
    const std::string records =
        options.records.empty() ? JoinedPath(host.CurrentFolder(), kDefaultRecordsFolder) : options.records;
    std::unique_ptr<RecordsFolder> recordsFolder;
    // Opening the records folder can throw std::runtime_error. Its message is printed and the
    // command ends with kOtherFailure.
    try {
        recordsFolder = std::make_unique<RecordsFolder>(records);
    } catch (const std::runtime_error& error) {
        err << "trevanic-cli: " << WithInvalidUtf8Escaped(error.what()) << "\n";
        return kOtherFailure;
    }
    const std::string slotsFolder = options.slotsFrom.empty() ? kDefaultSlotsFolder : options.slotsFrom;
    // Lists the ports on every call. It returns an empty serial number when the port is not
    // listed.
    ByPathSlots slots(slotsFolder, [&host](const std::string& port) {
        for (const PortDetails& details : host.ListPorts())
            if (details.entry.port == port)
                return details.serialNumber;
        return std::string();
    });
    SystemStationClock clock;
    const StationServices services{[&host] { return host.NewRunner(); },
                                   host.System(),
                                   host.Tools(),
                                   slots,
                                   *timers,
                                   clock,
                                   *recordsFolder,
                                   host.ApplicationFolder(),
                                   host.HostPlatform(),
                                   [](Cause cause) { return std::string(CauseId(cause)); },
                                   [](FindingKind kind) { return std::string(CauseId(kind)); }};
    StationLines lines(out, err, options.json);
    // The station is given the SHA-256 of the bytes already read, so a file changed on disk later
    // does not alter the job's hash.
    Station station(services, lines, job, FileSha256(image.bytes));

    // The banner goes to standard error and only in text mode, so JSON output stays pure.
    if (!options.json) {
        // job.board indexes Boards() directly, cast to size_t.
        err << WithInvalidUtf8Escaped("Station: job " + JobHash(job, image.bytes) + ": " +
                                      std::string(Boards()[static_cast<std::size_t>(job.board)].listText) +
                                      ", " + job.fileName + ", verify " + (job.verify ? "on" : "off") +
                                      "; slots in " + slotsFolder + ", records in " + records)
            << "\nPlug boards in; Ctrl+C ends.\n";
        err.flush();
    }
    station.Start();
    {
        // The inner scope destroys polling, cancelling its timer, before the counters are read.
        // The loop ends only when cancellation was asked for and the station is not busy.
        SlotPolling polling(*timers, station);
        host.ServeUntil([&] { return host.CancelRequested() && !station.IsBusy(); }, [&] { station.Stop(); });
    }
    // Zero failures, even with no boards finished, gives kWritten.
    return station.Counters().failed == 0 ? kWritten : kDeviceFailed;
}

} // namespace trevanic::cli
