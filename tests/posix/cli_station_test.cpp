// SPDX-License-Identifier: MIT
// trevanic-cli station with simulated Unos: a folder stands for /dev/serial/by-path, plugging a
// board is making its link there and unplugging removing it. Debian's avrdude does the writing.
#include "cli_test_support.h"
#include "sim_harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
namespace harness = fakeuno::harness;
using namespace std::chrono_literals;
using cli_tests::AvrdudeInstalled;

std::vector<std::uint8_t> RandomImage(std::size_t size) {
    return cli_tests::RandomImage(size, 2121);
}

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The station running in the background, its output in files.
class StationProcess {
public:
    StationProcess(const fs::path& folder, std::vector<std::string> extra = {}) : folder_(folder) {
        fs::create_directories(folder / "by-path");
        std::vector<std::string> argv = {TREVANIC_CLI,
                                         "station",
                                         "--board",
                                         "uno",
                                         (folder / "fw.hex").string(),
                                         "--slots-from",
                                         (folder / "by-path").string(),
                                         "--records",
                                         (folder / "records").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const int out = ::open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = harness::detail::spawn(argv, out, err);
        ::close(out);
        ::close(err);
    }
    ~StationProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            harness::detail::waitFor(pid_, 5s, status);
        }
    }

    void Plug(const std::string& location, const harness::FakeUno& uno) const {
        fs::create_symlink(uno.port(), folder_ / "by-path" / location);
    }
    void Unplug(const std::string& location) const { fs::remove(folder_ / "by-path" / location); }

    std::vector<std::string> Records() const { return Lines(folder_ / "records" / "records.csv"); }
    // Waits for the header and `count` records.
    bool WaitForRecords(std::size_t count, std::chrono::seconds most) const {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (Records().size() < count + 1) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    bool WaitForError(const std::string& text, std::chrono::seconds most) const {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (Error().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Ctrl+C, then its exit code (-1 when it did not end within the time).
    int Interrupt() {
        ::kill(pid_, SIGINT);
        int status = 0;
        if (!harness::detail::waitFor(pid_, 30s, status))
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Output() const { return Read("out"); }
    std::string Error() const { return Read("err"); }

private:
    std::string Read(const std::string& name) const {
        std::ifstream file(folder_ / name);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    fs::path folder_;
    pid_t pid_ = -1;
};

// A record's verdict and cause columns: "ok,none".
std::string VerdictAndCause(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream text(line);
    for (std::string field; std::getline(text, field, ',');)
        fields.push_back(field);
    return fields.size() == 11 ? fields[7] + "," + fields[8] : "(not a record: " + line + ")";
}

std::string SlotOf(const std::string& line) {
    const auto first = line.find(',');
    return line.substr(first + 1, line.find(',', first + 1) - first - 1);
}

class CliStation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AvrdudeInstalled())
            GTEST_SKIP() << "avrdude is not installed (sudo apt install avrdude)";
        harness::writeIntelHex(folder_ / "fw.hex", image_);
    }

    harness::TempDir folder_;
    std::vector<std::uint8_t> image_ = RandomImage(3000);
};

struct BoardRow {
    std::string location;
    std::vector<std::string> fault; // fake-uno's --fail
    std::string expected;           // verdict,cause
    int plugGroup;                  // boards of one group are plugged at once
};

// Four boards one after another and two at once, some broken, then one unplugged and plugged
// in again: every board is flashed without a word from the user, the broken ones say why.
TEST_F(CliStation, FlashesBoardAfterBoardAndRecordsEach) {
    const std::vector<BoardRow> rows = {
        {"pci-0000:00:14.0-usb-0:1:1.0-port0", {}, "ok,none", 0},
        {"pci-0000:00:14.0-usb-0:2:1.0-port0", {"--fail", "wrong-signature"}, "failed,wrong-signature", 1},
        {"pci-0000:00:14.0-usb-0:3:1.0-port0", {}, "ok,none", 2},
        {"pci-0000:00:14.0-usb-0:4:1.0-port0", {"--fail", "corrupt-store"}, "failed,read-back-differs", 2},
        {"pci-0000:00:14.0-usb-0:5:1.0-port0", {"--fail", "no-sync"}, "failed,board-not-answering", 3},
    };
    std::vector<std::unique_ptr<harness::FakeUno>> unos;
    for (const auto& row : rows)
        unos.push_back(std::make_unique<harness::FakeUno>(row.fault));

    StationProcess station(folder_.path());
    std::size_t plugged = 0;
    for (int group = 0; group <= 3; ++group) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].plugGroup == group) {
                station.Plug(rows[i].location, *unos[i]);
                ++plugged;
            }
        // The silent board keeps avrdude retrying for about a minute; the others are not kept waiting.
        if (group < 3) {
            ASSERT_TRUE(station.WaitForRecords(plugged, 60s)) << station.Error();
        }
    }
    ASSERT_TRUE(station.WaitForRecords(rows.size(), 150s)) << station.Error();

    // Out and in again: flashed again, a record of its own.
    station.Unplug(rows[0].location);
    std::this_thread::sleep_for(400ms);
    station.Plug(rows[0].location, *unos[0]);
    ASSERT_TRUE(station.WaitForRecords(rows.size() + 1, 60s)) << station.Error();

    EXPECT_EQ(station.Interrupt(), 13) << station.Error();
    const auto records = station.Records();
    ASSERT_EQ(records.size(), rows.size() + 2);
    EXPECT_EQ(records[0],
              "time,slot,slot_name,port,serial,device,file_sha256,verdict,cause,expect,duration_s");
    std::map<std::string, std::vector<std::string>> bySlot;
    for (std::size_t i = 1; i < records.size(); ++i)
        bySlot[SlotOf(records[i])].push_back(VerdictAndCause(records[i]));
    for (const auto& row : rows) {
        ASSERT_FALSE(bySlot[row.location].empty()) << row.location;
        EXPECT_EQ(bySlot[row.location][0], row.expected) << row.location;
    }
    EXPECT_EQ(bySlot[rows[0].location], (std::vector<std::string>{"ok,none", "ok,none"}));
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].expected == "ok,none") {
            EXPECT_EQ(unos[i]->flash(), harness::flashWith(image_)) << rows[i].location;
        }

    EXPECT_EQ(Lines(folder_ / "records" / "records.jsonl").size(), rows.size() + 1);
    std::size_t logs = 0;
    for (const auto& entry : fs::directory_iterator(folder_ / "records"))
        logs += entry.path().extension() == ".log";
    EXPECT_EQ(logs, rows.size() + 1);
    const std::string output = station.Output();
    EXPECT_NE(output.find("OK 3, failed 3, total 6\n"), std::string::npos) << output;
    EXPECT_NE(output.find("FAILED (wrong-signature)"), std::string::npos) << output;
}

// The link moves from one place to another before the settle delay is over: the board is
// flashed as the second place's, never as the first's.
TEST_F(CliStation, APortThatMovedIsFlashedAsTheNewSlotsBoard) {
    harness::FakeUno uno;
    StationProcess station(folder_.path(), {"--json"});
    station.Plug("first", uno);
    std::this_thread::sleep_for(120ms);
    station.Unplug("first");
    station.Plug("second", uno);
    ASSERT_TRUE(station.WaitForRecords(1, 60s)) << station.Error();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(station.Interrupt(), 0);
    const auto records = station.Records();
    ASSERT_EQ(records.size(), 2u) << station.Output();
    EXPECT_EQ(SlotOf(records[1]), "second");
    EXPECT_EQ(VerdictAndCause(records[1]), "ok,none");
    const std::string output = station.Output();
    EXPECT_NE(output.find(R"({"event":"device","time":)"), std::string::npos) << output;
    EXPECT_NE(output.find(R"({"event":"counters","ok":1,"failed":0,"total":1})"), std::string::npos)
        << output;
}

// Ctrl+C while a board is written: the run ends, its record says so, and nothing failed.
TEST_F(CliStation, CtrlCCancelsTheRunsInProgress) {
    harness::writeIntelHex(folder_ / "fw.hex", RandomImage(24000));
    harness::FakeUno uno({"--paced"});
    StationProcess station(folder_.path());
    station.Plug("slow", uno);
    ASSERT_TRUE(station.WaitForError("board on", 10s)) << station.Error();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(station.Interrupt(), 0) << station.Error();
    const auto records = station.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(VerdictAndCause(records[1]), "cancelled,none");
    EXPECT_NE(station.Output().find("OK 0, failed 0, total 1"), std::string::npos) << station.Output();
}

} // namespace
