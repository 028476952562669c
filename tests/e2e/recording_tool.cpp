// SPDX-License-Identifier: MIT
// Stands in for a flashing tool: writes the arguments it was started with to the file named by
// TREVANIC_RECORD_FILE, each ended by a NUL byte, then ends as TREVANIC_RECORD_ENDING says: an exit
// status, or "signal" to be killed.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (const char* recordFile = std::getenv("TREVANIC_RECORD_FILE")) {
        std::ofstream record(recordFile, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < argc; ++i)
            record << argv[i] << '\0';
    }
    std::cout << "recording tool: " << argc - 1 << " arguments" << std::endl;
    const char* ending = std::getenv("TREVANIC_RECORD_ENDING");
    const std::string how = ending ? ending : "0";
    if (how == "signal")
        std::raise(SIGKILL);
    return std::atoi(how.c_str());
}
