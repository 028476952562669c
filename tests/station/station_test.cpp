// SPDX-License-Identifier: MIT
// The station's rules with hand-played tool runs: which board is flashed when, in which slot,
// and what each record says.
#include "cli/exit_codes.h"
#include "station/station.h"
#include "station_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trevanic::testing {
namespace {

// The fixture stores the file's bytes under kFolder/kFile in the fake system, and the job points
// at that same path.
const std::string kFile = "blink.hex";
const std::string kFolder = "/home/maker/fw";

// How a simulated board answers avrdude.
enum class Board { Good, Silent, WrongSignature, ReadBackDiffers };

// A runner that leaves the fixture's list when the station lets its run go.
class TrackedRunner : public FakeProcessRunner {
public:
    // The runner registers itself on construction and removes itself on destruction, so runners
    // lists exactly the runners the station still owns.
    explicit TrackedRunner(std::vector<FakeProcessRunner*>& live) : live_(live) { live_.push_back(this); }
    ~TrackedRunner() override { std::erase(live_, this); }

private:
    std::vector<FakeProcessRunner*>& live_;
};

class StationFixture {
public:
    // Runners come from TrackedRunner, causes and findings map to text through cli::CauseId, and
    // "f11e" is the file digest that every record must carry. Start is called last, so each test
    // begins with a running station.
    StationFixture() {
        system.files[kFolder + "/" + kFile] = ":00000001FF\n";
        services.newRunner = [this] { return std::make_unique<TrackedRunner>(runners); };
        services.causeId = [](Cause cause) { return std::string(cli::CauseId(cause)); };
        services.findingId = [](FindingKind kind) { return std::string(cli::CauseId(kind)); };
        StationJob job;
        job.board = 0;
        job.folder = kFolder;
        job.fileName = kFile;
        job.startAddress = "0x0";
        // station is declared after the fakes and services, so it is destroyed before them.
        station = std::make_unique<Station>(services, observer, job, "f11e");
        station->Start();
    }

    // Adds the sighting and then tells the station, which reads the slots back from
    // FakeSlotSource; the serial defaults to empty.
    void Plug(const std::string& location, const std::string& port, const std::string& serial = "") {
        slots.boards.push_back({location, port, serial});
        station->SlotsChanged();
    }
    void Unplug(const std::string& location) {
        // Removes every sighting at the location before telling the station.
        std::erase_if(slots.boards, [&](const SlotSighting& s) { return s.location == location; });
        station->SlotsChanged();
    }

    // The runner whose tool was given this port and still runs.
    FakeProcessRunner* RunnerFor(const std::string& port) {
        for (FakeProcessRunner* runner : runners) {
            if (!runner->running || runner->commands.empty())
                continue;
            const auto arguments = runner->commands.back().Arguments();
            if (std::any_of(arguments.begin(), arguments.end(),
                            [&](const std::string& a) { return a.find(port) != std::string::npos; }))
                return runner;
        }
        return nullptr;
    }

    // Good and ReadBackDiffers end two runs, the write and then the read-back; ReadBackDiffers
    // fails the second with exit code 1. Silent and WrongSignature fail the first run with exit
    // code 1, so no read-back follows.
    void Play(const std::string& port, Board board) {
        FakeProcessRunner* runner = RunnerFor(port);
        // An ASSERT inside a helper returns only from Play; the failure is still recorded, and the
        // test carries on.
        ASSERT_NE(runner, nullptr) << "no tool runs for " << port;
        switch (board) {
        case Board::Good:
            runner->Output("avrdude: device signature = 0x1e950f (probably m328p)\n");
            runner->End(RunResult::Exited(0));
            runner->End(RunResult::Exited(0)); // the read-back
            break;
        case Board::Silent:
            runner->Output("avrdude: stk500_recv(): programmer is not responding\n");
            runner->End(RunResult::Exited(1));
            break;
        case Board::WrongSignature:
            runner->Output("avrdude: device signature = 0x1e9514\n"
                           "avrdude: Expected signature for ATmega328P is 1E 95 0F\n");
            runner->End(RunResult::Exited(1));
            break;
        case Board::ReadBackDiffers:
            runner->Output("avrdude: device signature = 0x1e950f (probably m328p)\n");
            runner->End(RunResult::Exited(0));
            runner->Output("avrdude: verification mismatch\n");
            runner->End(RunResult::Exited(1));
            break;
        }
    }

    FakeSystemFacts system;
    FakeToolProbe tools;
    FakeSlotSource slots;
    FakeTimers timers;
    FakeClock clock;
    FakeRecordSink records;
    RecordingStationObserver observer;
    std::vector<FakeProcessRunner*> runners; // those the station holds now
    // Initialised in its declaration from the fakes above it, which are declared earlier and so
    // are built first.
    StationServices services{nullptr, system,          tools,           slots,   timers, clock,
                             records, "/opt/trevanic", Platform::Posix, nullptr, nullptr};
    std::unique_ptr<Station> station;
};

// One action of a table case. Plug and Unplug use location, Finish and EndCancelled use port, and
// only Finish uses board; the helpers below fill unused fields with empties and Board::Good.
struct Step {
    enum Kind { Plug, Unplug, Settle, Finish, EndCancelled } kind;
    std::string location;
    std::string port;
    Board board;
};

Step Plug(const std::string& location, const std::string& port) {
    return {Step::Plug, location, port, Board::Good};
}
Step Unplug(const std::string& location) {
    return {Step::Unplug, location, "", Board::Good};
}
// Fires every pending timer; timers that the fired handlers set up wait for the next Settle.
Step Settle() {
    return {Step::Settle, "", "", Board::Good};
}
Step Finish(const std::string& port, Board board) {
    return {Step::Finish, "", port, board};
}
Step EndCancelled(const std::string& port) {
    return {Step::EndCancelled, "", port, Board::Good};
}

// Compared field by field with the record at the same index; the digest, expect and duration are
// checked alike for every record.
struct Expected {
    std::string slot;
    std::string slotName;
    std::string port;
    std::string verdict;
    std::string cause;
    std::string device;
};

struct PlugCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<Expected> records;
    // In these cases the three numbers count ok verdicts, failed verdicts, and all finished
    // records including cancelled ones; for example, four boards with one good ending give {1, 3,
    // 4}.
    StationCounters counters;
};

// The four locations differ only in the hub port; the station names them Slot 1 to 4 in the order
// they are first plugged.
const std::string kA = "pci-0000:00:14.0-usb-0:1:1.0-port0";
const std::string kB = "pci-0000:00:14.0-usb-0:2:1.0-port0";
const std::string kC = "pci-0000:00:14.0-usb-0:3:1.0-port0";
const std::string kD = "pci-0000:00:14.0-usb-0:4:1.0-port0";
const std::string kSignature = "signature 0x1e950f";

// Records come in the order the runs finish, not the order of plugging: four at once ends C, A, D,
// B, and the records follow that order.
const std::vector<PlugCase> kPlugCases = {
    {"oneGoodBoard",
     {Plug(kA, "/dev/ttyUSB0"), Settle(), Finish("/dev/ttyUSB0", Board::Good)},
     {{kA, "Slot 1", "/dev/ttyUSB0", "ok", "none", kSignature}},
     {1, 0, 1}},
    {"fourAtOnceEachWithItsOwnEnding",
     {Plug(kA, "/dev/ttyUSB0"), Plug(kB, "/dev/ttyUSB1"), Plug(kC, "/dev/ttyUSB2"), Plug(kD, "/dev/ttyUSB3"),
      Settle(), Finish("/dev/ttyUSB2", Board::WrongSignature), Finish("/dev/ttyUSB0", Board::Good),
      Finish("/dev/ttyUSB3", Board::ReadBackDiffers), Finish("/dev/ttyUSB1", Board::Silent)},
     {{kC, "Slot 3", "/dev/ttyUSB2", "failed", "wrong-signature", "signature 0x1e9514"},
      {kA, "Slot 1", "/dev/ttyUSB0", "ok", "none", kSignature},
      {kD, "Slot 4", "/dev/ttyUSB3", "failed", "read-back-differs", kSignature},
      {kB, "Slot 2", "/dev/ttyUSB1", "failed", "board-not-answering", ""}},
     {1, 3, 4}},
    {"unpluggedBeforeTheSettleDelayIsNotFlashed",
     {Plug(kA, "/dev/ttyUSB0"), Unplug(kA), Settle()},
     {},
     {0, 0, 0}},
    {"aFailedBoardIsNotFlashedAgainUntilReplugged",
     {Plug(kA, "/dev/ttyUSB0"), Settle(), Finish("/dev/ttyUSB0", Board::Silent), Settle(), Unplug(kA),
      Plug(kA, "/dev/ttyUSB0"), Settle(), Finish("/dev/ttyUSB0", Board::Good)},
     {{kA, "Slot 1", "/dev/ttyUSB0", "failed", "board-not-answering", ""},
      {kA, "Slot 1", "/dev/ttyUSB0", "ok", "none", kSignature}},
     {1, 1, 2}},
    {"unpluggedWhileFlashingIsRecordedAsCancelled",
     {Plug(kA, "/dev/ttyUSB0"), Plug(kB, "/dev/ttyUSB1"), Settle(), Unplug(kA), EndCancelled("/dev/ttyUSB0"),
      Finish("/dev/ttyUSB1", Board::Good)},
     {{kA, "Slot 1", "/dev/ttyUSB0", "cancelled", "none", ""},
      {kB, "Slot 2", "/dev/ttyUSB1", "ok", "none", kSignature}},
     {1, 0, 2}},
};

class StationPlugging : public ::testing::TestWithParam<PlugCase> {};

TEST_P(StationPlugging, RecordsAndCounters) {
    StationFixture fixture;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Plug:
            fixture.Plug(step.location, step.port);
            break;
        case Step::Unplug:
            fixture.Unplug(step.location);
            break;
        case Step::Settle:
            fixture.timers.FireAll();
            break;
        case Step::Finish:
            fixture.Play(step.port, step.board);
            break;
        // Braces give the runner variable its own scope inside the case.
        case Step::EndCancelled: {
            FakeProcessRunner* runner = fixture.RunnerFor(step.port);
            ASSERT_NE(runner, nullptr);
            EXPECT_GE(runner->cancels, 1) << "the tool was not asked to end";
            runner->End(RunResult::Cancelled());
            break;
        }
        }
    }
    const auto& records = fixture.records.records;
    // ASSERT stops the test before indexing past the shorter of the two lists.
    ASSERT_EQ(records.size(), GetParam().records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Expected& expected = GetParam().records[i];
        // Adds the record's index to every failure message inside this loop pass.
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(records[i].slot, expected.slot);
        EXPECT_EQ(records[i].slotName, expected.slotName);
        EXPECT_EQ(records[i].port, expected.port);
        EXPECT_EQ(records[i].verdict, expected.verdict);
        EXPECT_EQ(records[i].cause, expected.cause);
        EXPECT_EQ(records[i].device, expected.device);
        EXPECT_EQ(records[i].fileSha256, "f11e");
        EXPECT_EQ(records[i].expect, "none");
        // Each FakeClock reading is later than the one before, so a duration taken as end minus
        // start is positive.
        EXPECT_GT(records[i].durationSeconds, 0);
    }
    EXPECT_EQ(fixture.station->Counters(), GetParam().counters);
    EXPECT_FALSE(fixture.station->IsBusy());
}

// Each case's name becomes the test's name, so names must stay letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, StationPlugging, ::testing::ValuesIn(kPlugCases),
                         [](const auto& info) { return info.param.name; });

// Plugging only schedules one timer, whose delay must lie within 200 to 500 ms; no runner exists
// until it fires.
TEST(Station, TheSettleDelayIsBetweenAFifthAndHalfASecond) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0");
    ASSERT_EQ(fixture.timers.delays.size(), 1u);
    EXPECT_GE(fixture.timers.delays[0], std::chrono::milliseconds(200));
    EXPECT_LE(fixture.timers.delays[0], std::chrono::milliseconds(500));
    EXPECT_TRUE(fixture.runners.empty()) << "started before the delay";
}

// The port's link moved from one place to another before the settle delay ran out, without a
// device event in between: the first place's run must not start on it.
TEST(Station, APortThatMovedToAnotherSlotIsFlashedAsThatSlotsBoard) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0");
    // The sighting moves to kB without SlotsChanged, so when kA's timer fires, the station must
    // find the port elsewhere and start nothing.
    fixture.slots.boards = {{kB, "/dev/ttyUSB0", ""}};
    fixture.timers.FireAll();
    EXPECT_TRUE(fixture.runners.empty()) << "flashed as the first slot's board";

    // Only now is the station told, which gives kB its own settle timer; the next FireAll starts
    // kB's run.
    fixture.station->SlotsChanged();
    fixture.timers.FireAll();
    fixture.Play("/dev/ttyUSB0", Board::Good);
    ASSERT_EQ(fixture.records.records.size(), 1u);
    EXPECT_EQ(fixture.records.records[0].slot, kB);
    EXPECT_EQ(fixture.records.records[0].slotName, "Slot 2");
}

// Another board took the place (another port, another serial number) within the settle delay:
// the new one gets its own settle delay and is the one flashed.
TEST(Station, ABoardSwappedWithinTheSettleDelayIsConfirmedAgain) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0", "A1");
    // Same location and port, but a different serial, with no SlotsChanged in between.
    fixture.slots.boards = {{kA, "/dev/ttyUSB0", "B2"}};
    fixture.timers.FireAll();
    EXPECT_TRUE(fixture.runners.empty());
    // No device event happened in between, so the timer fired here was set by the first timer's
    // handler after it saw the new serial.
    fixture.timers.FireAll();
    fixture.Play("/dev/ttyUSB0", Board::Good);
    ASSERT_EQ(fixture.records.records.size(), 1u);
    EXPECT_EQ(fixture.records.records[0].serial, "B2");
}

TEST(Station, BoardsAlreadyPluggedWhenItStartsAreFlashed) {
    StationFixture fixture;
    // While stopped, slot changes and fired timers must not start runs; Start then has to pick up
    // the boards already present and settle them.
    fixture.station->Stop();
    fixture.slots.boards = {{kA, "/dev/ttyUSB0", ""}, {kB, "/dev/ttyUSB1", ""}};
    fixture.station->SlotsChanged();
    fixture.timers.FireAll();
    EXPECT_TRUE(fixture.runners.empty()) << "flashed while stopped";
    fixture.station->Start();
    fixture.timers.FireAll();
    EXPECT_NE(fixture.RunnerFor("/dev/ttyUSB0"), nullptr);
    EXPECT_NE(fixture.RunnerFor("/dev/ttyUSB1"), nullptr);
    EXPECT_NE(fixture.runners[0], fixture.runners[1]) << "one runner per slot";
}

// Stop asks each runner to end exactly once, and the station stays busy until each run has ended.
// Each ended run then leaves a cancelled record, counted only in the total.
TEST(Station, StopCancelsEveryRunAndTheirRecordsSaySo) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0");
    fixture.Plug(kB, "/dev/ttyUSB1");
    fixture.timers.FireAll();
    fixture.station->Stop();
    EXPECT_TRUE(fixture.station->IsBusy());
    for (FakeProcessRunner* runner : fixture.runners) {
        EXPECT_EQ(runner->cancels, 1);
        runner->End(RunResult::Cancelled());
    }
    EXPECT_FALSE(fixture.station->IsBusy());
    ASSERT_EQ(fixture.records.records.size(), 2u);
    for (const auto& record : fixture.records.records)
        EXPECT_EQ(record.verdict, "cancelled");
    EXPECT_EQ(fixture.station->Counters(), (StationCounters{0, 0, 2}));
}

TEST(Station, TheSlotShowsItsStateInWords) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0");
    EXPECT_EQ(fixture.observer.slots[kA].state, SlotState::Settling);
    fixture.timers.FireAll();
    EXPECT_EQ(fixture.observer.slots[kA].state, SlotState::Flashing);
    // Each mark after "Writing | " counts as 2 %, so 25 marks show 50 %.
    fixture.RunnerFor("/dev/ttyUSB0")->Output("Writing | " + std::string(25, '#')); // one mark per 2 %
    EXPECT_EQ(fixture.observer.slots[kA].percent, 50);
    fixture.Play("/dev/ttyUSB0", Board::WrongSignature);
    EXPECT_EQ(fixture.observer.slots[kA].state, SlotState::Failed);
    EXPECT_FALSE(fixture.observer.slots[kA].causeText.empty());
    // Unplugging a failed slot returns it to Waiting with no port; DeviceFinished was called once,
    // for the failed run, with {0, 1, 1}.
    fixture.Unplug(kA);
    EXPECT_EQ(fixture.observer.slots[kA].state, SlotState::Waiting);
    EXPECT_EQ(fixture.observer.slots[kA].port, "");
    ASSERT_EQ(fixture.observer.countersShown.size(), 1u);
    EXPECT_EQ(fixture.observer.countersShown[0], (StationCounters{0, 1, 1}));
}

// The one run's log is named by DeviceLogName from its record's time and location, and it holds
// the tool's command line as well as its output.
TEST(Station, EachRunHasItsOwnLogFileWithTheToolsOutput) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0");
    fixture.timers.FireAll();
    fixture.Play("/dev/ttyUSB0", Board::Silent);
    ASSERT_EQ(fixture.records.logs.size(), 1u);
    const auto& [name, text] = *fixture.records.logs.begin();
    EXPECT_EQ(name, DeviceLogName(fixture.records.records[0].time, kA));
    EXPECT_NE(text.find("avrdude"), std::string::npos) << "the command line";
    EXPECT_NE(text.find("programmer is not responding"), std::string::npos);
}

TEST(Station, AFileGoneBeforeTheRunFailsWithoutStartingTheTool) {
    StationFixture fixture;
    // With the file gone, the run must fail as file-unusable without a tool command; a runner may
    // still have been made, but it must have no command.
    fixture.system.files.clear();
    fixture.Plug(kA, "/dev/ttyUSB0");
    fixture.timers.FireAll();
    ASSERT_EQ(fixture.records.records.size(), 1u);
    EXPECT_EQ(fixture.records.records[0].verdict, "failed");
    EXPECT_EQ(fixture.records.records[0].cause, "file-unusable");
    EXPECT_TRUE(fixture.runners.empty() || fixture.runners[0]->commands.empty());
}

TEST(Station, RenamedSlotsKeepTheirNames) {
    StationFixture fixture;
    fixture.Plug(kA, "/dev/ttyUSB0");
    // Renaming frees the default name Slot 1, so the next plugged slot gets Slot 1 while kA keeps
    // its new name in Names().
    fixture.station->Rename(kA, "Left front");
    EXPECT_EQ(fixture.observer.slots[kA].name, "Left front");
    fixture.Plug(kB, "/dev/ttyUSB1");
    EXPECT_EQ(fixture.observer.slots[kB].name, "Slot 1") << "the free name is given out again";
    EXPECT_EQ(fixture.station->Names().Names().at(kA), "Left front");
}

} // namespace
} // namespace trevanic::testing
