// SPDX-License-Identifier: MIT
// How long the progress interpreter and the diagnosis watcher take over 10 MB of tool output fed
// in 4 KiB chunks, as a pipe delivers it. Prints one line per output shape.
#include "upload/diagnosis.h"
#include "upload/tool_progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace trevanic;

// The flood size is 10 MiB (10 485 760 bytes), and the loop in Repeated may go past it by less
// than one unit.
constexpr std::size_t kFloodBytes = 10 * 1024 * 1024;
constexpr std::size_t kChunkBytes = 4096;

// Appends whole copies of `unit` until the text reaches the flood size, so the last copy
// overshoots: a 79-byte line needs 132 732 copies, which makes 10 485 828 bytes.
std::string Repeated(std::string_view unit) {
    std::string text;
    text.reserve(kFloodBytes + unit.size());
    while (text.size() < kFloodBytes)
        text += unit;
    return text;
}

// The timing includes building a fresh interpreter and watcher, and each chunk goes to both in
// turn. substr clamps the last chunk, so the 10 485 828-byte flood ends with 2560 full chunks and
// one of 68 bytes.
double MillisecondsToFeed(ToolKind tool, const std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    ToolOutputInterpreter interpreter(tool);
    DiagnosisWatcher watcher(tool, DiagnosisContext{});
    for (std::size_t at = 0; at < output.size(); at += kChunkBytes) {
        const std::string_view chunk = std::string_view(output).substr(at, kChunkBytes);
        interpreter.Feed(chunk);
        watcher.Feed(chunk);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Each run starts from new parser state, and the starting value of 1e12 ensures the first run
// always replaces it.
double BestOfFive(ToolKind tool, const std::string& output) {
    double best = 1e12;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, MillisecondsToFeed(tool, output));
    return best;
}

} // namespace

int main() {
    const struct {
        const char* shape;
        ToolKind tool;
        std::string output;
    } floods[] = {
        {"avrdude, 79-character lines", ToolKind::Avrdude, Repeated(std::string(78, 'x') + "\n")},
        {"avrdude, one endless '#' bar", ToolKind::Avrdude, "Writing | " + Repeated("#")},
        {"avrdude, no line breaks", ToolKind::Avrdude, Repeated("x")},
        {"esptool, v5 bar rewritten with \\r", ToolKind::Esptool,
         Repeated("\rWriting at 0x00010000 [=====>      ]  17.2% 49152/285000 bytes... ")},
        {"esptool, v4 percent lines", ToolKind::Esptool, Repeated("Writing at 0x00010000... (10 %)\n")},
    };
    for (const auto& flood : floods)
        std::printf("10 MB, %-36s %7.1f ms (best of 5)\n", flood.shape, BestOfFive(flood.tool, flood.output));
}
