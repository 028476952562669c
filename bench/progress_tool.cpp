// SPDX-License-Identifier: MIT
// Stands in for avrdude writing flash: opens a "Writing | " bar, then adds BENCH_HASHES '#' one
// every BENCH_HASH_INTERVAL_MS milliseconds. Just before each '#' it takes the monotonic clock,
// and appends that stamp in nanoseconds, one per line, to BENCH_STAMP_FILE: the output itself
// cannot carry it, as any text inside the bar would end it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNanosecondsPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t nanoseconds) {
    const timespec at{static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
                      static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

bool Write(int fd, const std::string& text) {
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

} // namespace

int main() {
    const char* stampFile = std::getenv("BENCH_STAMP_FILE");
    const char* hashesText = std::getenv("BENCH_HASHES");
    const char* intervalText = std::getenv("BENCH_HASH_INTERVAL_MS");
    if (!stampFile || !hashesText || !intervalText)
        return 2;
    const int hashes = std::atoi(hashesText);
    const std::int64_t interval = std::atoll(intervalText) * 1'000'000;
    const int stamps = open(stampFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (stamps < 0)
        return 2;

    if (!Write(1, "avrdude: writing 30720 bytes flash ...\n\nWriting | "))
        return 1;
    std::int64_t next = Now();
    for (int hash = 0; hash < hashes; ++hash) {
        next += interval;
        SleepUntil(next);
        const std::int64_t stamp = Now();
        if (!Write(1, "#") || !Write(stamps, std::to_string(stamp) + "\n"))
            return 1;
    }
    close(stamps);
    SleepUntil(next + interval); // the last percent shown on its own before the bar closes
    return Write(1, " | 100% 5.00 s\n\navrdude: 30720 bytes of flash written\n\navrdude done.  Thank you.\n")
               ? 0
               : 1;
}
