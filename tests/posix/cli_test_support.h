// SPDX-License-Identifier: MIT
#pragma once
// What the command line's end-to-end tests share: whether Debian's avrdude is there, and a
// firmware image of random bytes.
#include "sim_harness.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

namespace cli_tests {

inline bool AvrdudeInstalled() {
    using namespace std::chrono_literals;
    return fakeuno::harness::runProcess({"sh", "-c", "command -v avrdude"}, 10s).exitCode == 0 &&
           std::filesystem::is_regular_file("/etc/avrdude.conf");
}

inline std::vector<std::uint8_t> RandomImage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> image(size);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random());
    return image;
}

} // namespace cli_tests
