// SPDX-License-Identifier: MIT
// Stands in for avrdude at the end of a good write: prints its last line, writes the monotonic
// clock in nanoseconds to the file BENCH_EXIT_STAMP (when set) and exits 0, whatever its
// arguments.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
    std::fprintf(stderr, "avrdude: 1024 bytes of flash written\n");
    std::fflush(stderr);
    if (const char* stampPath = std::getenv("BENCH_EXIT_STAMP")) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (std::FILE* stamp = std::fopen(stampPath, "w")) {
            std::fprintf(stamp, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(stamp);
        }
    }
    return 0;
}
