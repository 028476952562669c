// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevanic::cli {

enum class Verb { Flash, Ports, Check, Station, Help, Version, Monitor };

struct CliOptions {
    Verb verb = Verb::Help;
    int board = -1;
    std::string port;
    std::string file;
    std::string address; // as given, or the window's default for the file
    bool verify = false;
    bool json = false;
    bool force = false;
    bool verbose = false;
    std::string log; // empty: no log file
    // The station's own.
    bool noVerify = false;
    std::string slotsFrom;
    std::string records;
    // The expect check, of the board's output after a good flash or of the station's boards.
    std::string expect; // empty: no check
    // The board's output after a good flash (flash --monitor), or the monitor command's own.
    bool monitor = false;
    std::string baud;          // as given; rate below once checked
    std::string expectTimeout; // as given; expectSeconds below once checked
    int rate = 115200;
    double expectSeconds = 10;
};

struct ParsedArguments {
    std::optional<CliOptions> options;
    std::string error; // why the arguments were refused, when they were
};

// The board named as the window lists it, by its short name or by its index.
std::optional<int> BoardNamed(std::string_view name);

// The words after the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& words);

} // namespace trevanic::cli
