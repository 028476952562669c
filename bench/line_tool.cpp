// SPDX-License-Identifier: MIT
// Stands in for a tool that fails at once with a known line: writes BENCH_TOOL_LINE and a line
// break to stderr and exits with status 1, whatever its arguments.
#include <cstdio>
#include <cstdlib>

int main() {
    const char* line = std::getenv("BENCH_TOOL_LINE");
    if (!line)
        return 2;
    std::fprintf(stderr, "%s\n", line);
    return 1;
}
