// SPDX-License-Identifier: MIT
// The benchmarks' rows as one Markdown table on stdout.
#pragma once

#include "bench_support.h"

namespace trevanic::bench {

// Each column is as wide as its longest cell, heading included, and every cell is padded with
// spaces to that width.
inline void PrintTable(const Rows& rows) {
    const std::vector<std::string> heading{"benchmark", "measured", "target", "met?"};
    std::vector<std::vector<std::string>> cells{heading};
    // An empty target prints as "-"; met prints "yes" or "NO", or "-" when the row has no verdict
    // at all.
    for (const Row& row : rows)
        cells.push_back({row.benchmark, row.measured, row.target.empty() ? "-" : row.target,
                         row.met ? (*row.met ? "yes" : "NO") : "-"});
    std::vector<std::size_t> widths(heading.size(), 0);
    for (const auto& line : cells)
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    auto print = [&](const std::vector<std::string>& line) {
        std::string text = "|";
        for (std::size_t i = 0; i < line.size(); ++i)
            text += " " + line[i] + std::string(widths[i] - line[i].size(), ' ') + " |";
        std::printf("%s\n", text.c_str());
    };
    print(cells.front());
    // A row of dashes, each as wide as its column, sits between the heading and the rows, which
    // makes the output a Markdown table.
    std::vector<std::string> rule;
    for (const std::size_t width : widths)
        rule.push_back(std::string(width, '-'));
    print(rule);
    for (std::size_t i = 1; i < cells.size(); ++i)
        print(cells[i]);
}

} // namespace trevanic::bench
