// SPDX-License-Identifier: MIT
#include "cli/cli_program.h"
#include "posix/posix_cli_host.h"

#include <iostream>

int main(int argc, char* argv[]) {
    // Stops syncing with C stdio, so cout and cerr keep their own buffers.
    std::ios::sync_with_stdio(false);
    trevanic::posix::PosixCliHost host;
    // The program's own name is left out of the words; the run's result becomes the exit code.
    const std::vector<std::string> words(argv + 1, argv + argc);
    return trevanic::cli::RunCommandLine(words, host, std::cout, std::cerr);
}
