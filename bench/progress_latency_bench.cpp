// SPDX-License-Identifier: MIT
// Progress latency: a tool in avrdude's place adds a '#' to its write bar every 100 ms and stamps
// each on the monotonic clock in a file of its own; the status label's paints say when each new
// percent reached the screen.
#include "benchmarks.h"
#include "label_watch.h"
#include "upload_session.h"

#include <fstream>

namespace trevanic::bench {

namespace {

constexpr int kHashIntervalMs = 100;

std::vector<Clock::time_point> ReadStamps(const QString& path) {
    std::ifstream file(QFile::encodeName(path).toStdString());
    std::vector<Clock::time_point> stamps;
    for (long long nanoseconds = 0; file >> nanoseconds;)
        stamps.emplace_back(std::chrono::nanoseconds(nanoseconds));
    return stamps;
}

} // namespace

Rows ProgressLatency(const QString& root, int hashes) {
    const QString application = MakeApplicationFolder(root, "progress", PROGRESS_TOOL);
    const QString file = root + "/firmware/progress.hex";
    WriteRandomHex(file, 1024);
    const QString stampFile = root + "/progress-stamps";
    qputenv("BENCH_STAMP_FILE", QFile::encodeName(stampFile));
    qputenv("BENCH_HASHES", QByteArray::number(hashes));
    qputenv("BENCH_HASH_INTERVAL_MS", QByteArray::number(kHashIntervalMs));

    e2e::Program program(application);
    PrepareUpload(program, "/dev/ttyPROGRESS0", file);
    const CaptionWatch watch(program.Status());
    ClickUpload(program);
    if (!WaitUntilIdle(program, std::chrono::milliseconds(hashes * kHashIntervalMs + 30000)))
        Fail("the progress tool did not end");
    const std::vector<Clock::time_point> stamps = ReadStamps(stampFile);
    if (static_cast<int>(stamps.size()) != hashes)
        Fail("the progress tool stamped " + std::to_string(stamps.size()) + " of " + std::to_string(hashes) +
             " marks");

    // Each '#' is 2 % more of avrdude's 50-mark bar.
    std::vector<double> latencies;
    int unseen = 0;
    for (int hash = 1; hash <= hashes; ++hash) {
        const QString caption = QString("Writing %1 %").arg(std::min(2 * hash, 100));
        if (const auto painted = watch.FirstPainted(caption))
            latencies.push_back(Milliseconds(*painted - stamps[static_cast<std::size_t>(hash - 1)]));
        else
            ++unseen;
    }
    Note("progress latency (ms): " + Samples(latencies, 2) +
         (unseen ? std::to_string(unseen) + " unseen" : ""));
    const double median = Median(latencies);
    const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    const std::string name = "progress: '#' written to the new percent painted (median of " +
                             std::to_string(latencies.size()) + ")";
    return {{name, Fixed(median, 2) + " ms (largest " + Fixed(worst, 2) + " ms)", "< 50 ms",
             unseen == 0 && median < 50}};
}

} // namespace trevanic::bench
