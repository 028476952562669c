// SPDX-License-Identifier: MIT
// The station through trevanic-cli with paced simulated Unos: four boards at once against one,
// and from a board's link appearing to its tool starting.
#include "benchmarks.h"
#include "sim_harness.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace trevanic::bench {

namespace {

namespace fs = std::filesystem;
namespace harness = fakeuno::harness;
using namespace std::chrono_literals;

// Counts the lines getline reads; a file not yet written reads as zero lines, so a waiter on it
// keeps polling.
std::size_t LineCount(const fs::path& path) {
    std::ifstream file(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

// Seconds since the epoch on the system clock, the same scale as the `date +%s.%N` stamps the tool
// script appends, so the two can be subtracted; the steady Clock used elsewhere cannot be compared
// with them.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// trevanic-cli station from a copy of the program whose tools folder holds an avrdude that notes
// when it was started, then runs Debian's.
class Station {
public:
    // Everything under `folder` is removed first, so each Station starts with no records, stamps
    // or links, and copy_file never meets an existing file. The image is 8 KB from a generator
    // seeded with 4, so every run writes the same bytes. The station's output goes to /dev/null,
    // and it watches by-path for its slots.
    explicit Station(const fs::path& folder) : folder_(folder) {
        fs::remove_all(folder);
        fs::create_directories(folder / "app/tools");
        fs::create_directories(folder / "by-path");
        fs::copy_file(TREVANIC_CLI, folder / "app/trevanic-cli");
        fs::copy_file("/etc/avrdude.conf", folder / "app/tools/avrdude.conf");
        harness::writeFile(folder / "app/tools/avrdude", "#!/bin/sh\ndate +%s.%N >> '" + Stamps().string() +
                                                             "'\nexec /usr/bin/avrdude \"$@\"\n");
        fs::permissions(folder / "app/tools/avrdude", fs::perms::owner_all);
        std::mt19937 random(4);
        std::vector<std::uint8_t> image(8 * 1024);
        for (auto& byte : image)
            byte = static_cast<std::uint8_t>(random());
        harness::writeIntelHex(folder / "fw.hex", image);
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_ = harness::detail::spawn({(folder / "app/trevanic-cli").string(), "station", "--board", "uno",
                                       (folder / "fw.hex").string(), "--slots-from",
                                       (folder / "by-path").string(), "--records",
                                       (folder / "records").string()},
                                      quiet, quiet);
        ::close(quiet);
    }
    // SIGINT asks the station to stop; if it has not exited within 30 s it is killed, so the next
    // Station can wipe and reuse the folder.
    ~Station() {
        ::kill(pid_, SIGINT);
        int status = 0;
        if (!harness::detail::waitFor(pid_, 30s, status))
            ::kill(pid_, SIGKILL);
    }

    // A board appears to the station as a symbolic link named `location` in the by-path folder it
    // watches, pointing at the simulated Uno's port.
    void Plug(const std::string& location, const harness::FakeUno& uno) const {
        fs::create_symlink(uno.port(), folder_ / "by-path" / location);
    }
    void Unplug(const std::string& location) const { fs::remove(folder_ / "by-path" / location); }
    // Polls every 5 ms until the records file has count + 1 lines, for example 5 lines when
    // waiting on four boards; the count is cumulative over this Station's life, not per call.
    void WaitForRecords(std::size_t count) const {
        const auto deadline = Clock::now() + 120s;
        while (LineCount(folder_ / "records/records.csv") < count + 1) {
            if (Clock::now() > deadline)
                Fail("the station wrote no record within two minutes");
            std::this_thread::sleep_for(5ms);
        }
    }
    // The first tool start since `since`: the write, not the read-back after it.
    double FirstStampAfter(double since) const {
        // Stamps are appended in start order, so the first at or after `since` is the earliest
        // start since then.
        std::ifstream file(Stamps());
        for (double stamp; file >> stamp;)
            if (stamp >= since)
                return stamp;
        Fail("no tool start noted");
    }

private:
    fs::path Stamps() const { return folder_ / "tool-starts"; }

    fs::path folder_;
    pid_t pid_ = -1;
};

// From the links made to every board's record.
double FlashAtOnce(const fs::path& folder, int boards) {
    // The simulated Unos exist before the station starts, so every port is ready when its link is
    // made.
    std::vector<std::unique_ptr<harness::FakeUno>> unos;
    for (int i = 0; i < boards; ++i)
        unos.push_back(std::make_unique<harness::FakeUno>(std::vector<std::string>{"--paced"}));
    Station station(folder);
    std::this_thread::sleep_for(300ms); // the station is up and looking
    // Timing starts after the station's 300 ms head start and just before the first link, so it
    // covers the links and the flashes, not the station's own start.
    const auto start = Clock::now();
    for (int i = 0; i < boards; ++i)
        station.Plug("slot" + std::to_string(i), *unos[static_cast<std::size_t>(i)]);
    station.WaitForRecords(static_cast<std::size_t>(boards));
    // Returns seconds: 2500 ms becomes 2.5.
    return Milliseconds(Clock::now() - start) / 1000;
}

} // namespace

// The same folder serves every Station made here; each constructor wipes it before use.
Rows StationBenchmarks(const QString& root, int runs) {
    const fs::path folder = fs::path(root.toStdString()) / "station";
    std::vector<double> one, four;
    for (int run = 0; run < runs; ++run) {
        // One board and four boards alternate within each run, so a slow stretch of the machine
        // weighs on both sets alike.
        one.push_back(FlashAtOnce(folder, 1));
        four.push_back(FlashAtOnce(folder, 4));
    }
    Note("station, one board (s): " + Samples(one, 3));
    Note("station, four boards at once (s): " + Samples(four, 3));
    // With one board at 2.0 s and four at 2.4 s the ratio is 1.2, which meets the 1.3 target in
    // the first row.
    const double ratio = Median(four) / Median(one);

    std::vector<double> latencies;
    {
        // One Uno and one station serve every plug, so records accumulate: the n-th plug waits for
        // n records in all.
        harness::FakeUno uno({"--paced"});
        Station station(folder);
        std::this_thread::sleep_for(300ms);
        // runs * 2 + 1 plugs gives an odd count, 11 for five runs, so the median is a single
        // measured sample.
        for (int plug = 0; plug < runs * 2 + 1; ++plug) {
            const double plugged = WallSeconds();
            station.Plug("slot", uno);
            station.WaitForRecords(static_cast<std::size_t>(plug + 1));
            // Both ends are wall-clock seconds; a plug at 100.000 and a stamp at 100.420 give 420
            // ms.
            latencies.push_back((station.FirstStampAfter(plugged) - plugged) * 1000);
            // The link is removed and 300 ms pass before the next plug, so each plug is a new link
            // under the same name.
            station.Unplug("slot");
            std::this_thread::sleep_for(300ms);
        }
    }
    Note("station, link made to tool started (ms): " + Samples(latencies, 1));
    const double latency = Median(latencies);
    return {
        {"station: 8 KB into four paced Unos at once vs one (median of " + std::to_string(runs) + ")",
         Fixed(Median(four), 3) + " s vs " + Fixed(Median(one), 3) + " s: " + Fixed(ratio, 2), "<= 1.3",
         ratio <= 1.3},
        {"station: link made to tool started, settle delay 300 ms (median of " +
             std::to_string(latencies.size()) + ")",
         Fixed(latency, 1) + " ms", "< 1000 ms", latency < 1000},
    };
}

} // namespace trevanic::bench
