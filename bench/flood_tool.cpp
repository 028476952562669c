// SPDX-License-Identifier: MIT
// A flashing tool that talks far too much. Started in avrdude's place, it ignores its arguments
// and writes BENCH_FLOOD_MEGABYTES megabytes to stdout as fast as the pipe takes them, as
// 79-character lines (BENCH_FLOOD_SHAPE=lines) or without any line break (=long).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

int main() {
    const char* shape = std::getenv("BENCH_FLOOD_SHAPE");
    const char* megabytes = std::getenv("BENCH_FLOOD_MEGABYTES");
    if (!shape || !megabytes)
        return 2;
    const bool lines = std::strcmp(shape, "lines") == 0;
    const std::size_t total = std::strtoul(megabytes, nullptr, 10) * 1024 * 1024;
    std::string block;
    while (block.size() < 64 * 1024) {
        block += "avrdude: writing flash ################################################ 42%";
        block += lines ? '\n' : '#';
    }
    for (std::size_t written = 0; written < total;) {
        const std::size_t size = std::min(block.size(), total - written);
        const ssize_t n = write(1, block.data(), size);
        if (n <= 0)
            return 1;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}
