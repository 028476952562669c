// SPDX-License-Identifier: MIT
// Prints the files the program would run for a board from an application folder, searched the
// way the Linux program searches them, then what is missing:
//   tool_resolution_report <application folder> <board index>
// Exits 1 when something is missing, 2 on a usage error.
#include "posix/posix_tool_probe.h"
#include "upload/tool_locator.h"

#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: tool_resolution_report <application folder> <board index>\n";
        return 2;
    }
    const int board = std::stoi(argv[2]);
    trevanic::posix::PosixToolProbe probe;
    const auto tools = trevanic::ResolveTools(board, argv[1], trevanic::Platform::Posix, probe);
    std::cout << "program=" << tools.program << "\nconfig=" << tools.config << "\nscript=" << tools.script
              << '\n';
    const auto findings = trevanic::MissingToolFindings(board, tools, trevanic::Platform::Posix, probe);
    for (const auto& finding : findings)
        std::cout << "missing: " << finding << '\n';
    return findings.empty() ? 0 : 1;
}
