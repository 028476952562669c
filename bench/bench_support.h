// SPDX-License-Identifier: MIT
// What every benchmark here shares: a table row, medians, number formatting, notes on stderr.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace trevanic::bench {

using Clock = std::chrono::steady_clock;

struct Row {
    std::string benchmark;
    std::string measured;
    std::string target;
    std::optional<bool> met; // none: no target, a figure for the record
};

using Rows = std::vector<Row>;

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

inline std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline std::string Samples(const std::vector<double>& values, int decimals) {
    std::ostringstream text;
    for (const double value : values)
        text << Fixed(value, decimals) << ' ';
    return text.str();
}

// Details for the reader of stderr; the table goes to stdout.
inline void Note(const std::string& line) {
    std::fprintf(stderr, "  %s\n", line.c_str());
}

[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "trevanic_bench: %s\n", why.c_str());
    std::exit(1);
}

} // namespace trevanic::bench
