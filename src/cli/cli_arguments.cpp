// SPDX-License-Identifier: MIT
#include "cli/cli_arguments.h"

#include "files/firmware_file.h"
#include "monitor/monitor_options.h"
#include "upload/board_table.h"
#include "upload/start_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace trevanic::cli {

namespace {

// Short names in the same order as Boards(): index 0 is uno, 1 nodemcu, 2 ttgo; boards past the
// third have no short name.
constexpr std::array<std::string_view, 3> kShortBoardNames = {"uno", "nodemcu", "ttgo"};
// The index of ttgo in that order, the only board for which --address is accepted.
constexpr int kEsp32Board = 2;

// Compares letter by letter ignoring case; different lengths never match, so "un" does not match
// "uno".
bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Each option stores into at most one CliOptions member: text for options that take a value, flag
// for switches. --board has neither and is handled by the board lookup at the end of
// ParseArguments' loop.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    std::string CliOptions::*text = nullptr;
    bool CliOptions::*flag = nullptr;
};

const std::array kOptions{
    OptionRule{"--board", true, nullptr, nullptr},
    OptionRule{"--port", true, &CliOptions::port, nullptr},
    OptionRule{"--address", true, &CliOptions::address, nullptr},
    OptionRule{"--log", true, &CliOptions::log, nullptr},
    OptionRule{"--verify", false, nullptr, &CliOptions::verify},
    OptionRule{"--json", false, nullptr, &CliOptions::json},
    OptionRule{"--force", false, nullptr, &CliOptions::force},
    OptionRule{"--verbose", false, nullptr, &CliOptions::verbose},
    OptionRule{"--no-verify", false, nullptr, &CliOptions::noVerify},
    OptionRule{"--expect", true, &CliOptions::expect, nullptr},
    OptionRule{"--slots-from", true, &CliOptions::slotsFrom, nullptr},
    OptionRule{"--records", true, &CliOptions::records, nullptr},
    OptionRule{"--monitor", false, nullptr, &CliOptions::monitor},
    OptionRule{"--baud", true, &CliOptions::baud, nullptr},
    OptionRule{"--expect-timeout", true, &CliOptions::expectTimeout, nullptr},
};

// Bounds for --baud: RateOf refuses anything below 50 or above 4000000.
constexpr int kLowestRate = 50;
constexpr int kHighestRate = 4000000;

// Which options each command takes.
bool Allowed(Verb verb, std::string_view option) {
    // Flash takes every option except the station's own; Help and Version take none and fall
    // through to false.
    switch (verb) {
    case Verb::Flash: // --expect is the monitor's, after the write
        return option != "--no-verify" && option != "--slots-from" && option != "--records";
    case Verb::Station:
        return option == "--board" || option == "--address" || option == "--verify" ||
               option == "--no-verify" || option == "--expect" || option == "--slots-from" ||
               option == "--records" || option == "--json";
    case Verb::Check:
        return option == "--board" || option == "--address" || option == "--json";
    case Verb::Ports:
        return option == "--json";
    case Verb::Monitor:
        return option == "--port" || option == "--baud" || option == "--json";
    case Verb::Help:
    case Verb::Version:
        break;
    }
    return false;
}

// Only the first word is looked up here; help has three spellings and version two.
std::optional<Verb> VerbNamed(std::string_view word) {
    if (word == "flash")
        return Verb::Flash;
    if (word == "ports")
        return Verb::Ports;
    if (word == "check")
        return Verb::Check;
    if (word == "station")
        return Verb::Station;
    if (word == "monitor")
        return Verb::Monitor;
    if (word == "--help" || word == "-h" || word == "help")
        return Verb::Help;
    if (word == "--version" || word == "-V")
        return Verb::Version;
    return std::nullopt;
}

ParsedArguments Refused(std::string why) {
    return {std::nullopt, std::move(why)};
}

// Any rate a port may be set to, not only the window's list: a script knows its board.
std::optional<int> RateOf(std::string_view text) {
    // The whole text must be decimal digits: "115200x" stops before its end and from_chars does
    // not take "+9600", so both are refused; "-9600" parses but falls below the lowest rate.
    int rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || rate < kLowestRate ||
        rate > kHighestRate)
        return std::nullopt;
    return rate;
}

// The monitor's options: checked and turned into numbers.
std::string MonitorOptionsWrong(CliOptions& options) {
    // Fills options.rate and options.expectSeconds as it checks, so those fields hold their
    // defaults until this runs; the first problem found is returned, and an empty string means
    // none.
    if (options.verb == Verb::Monitor && options.port.empty())
        return "--port is missing (see \"trevanic-cli ports\")";
    const bool given = !options.baud.empty() || !options.expect.empty() || !options.expectTimeout.empty();
    // On flash these options only act after the write with --monitor, so giving them without it is
    // refused rather than ignored.
    if (options.verb == Verb::Flash && given && !options.monitor)
        return "--baud, --expect and --expect-timeout go with --monitor";
    if (!options.baud.empty()) {
        const auto rate = RateOf(options.baud);
        if (!rate)
            return "--baud \"" + options.baud + "\" is not a rate; write it as 115200";
        options.rate = *rate;
    }
    if (!options.expectTimeout.empty()) {
        if (options.expect.empty())
            return "--expect-timeout goes with --expect";
        const auto seconds = ParseExpectSeconds(options.expectTimeout);
        if (!seconds)
            return "--expect-timeout \"" + options.expectTimeout +
                   "\" is not a time in seconds (more than 0, at most 3600)";
        options.expectSeconds = *seconds;
    }
    return "";
}

// What each command needs, once every word is read.
std::string MissingOrWrong(const CliOptions& options, bool boardGiven, bool addressGiven) {
    // Only flash, check and station take a board and FILE; for the other commands any FILE word is
    // refused as unexpected.
    const bool needsBoard =
        options.verb == Verb::Flash || options.verb == Verb::Check || options.verb == Verb::Station;
    if (!needsBoard)
        return options.file.empty() ? "" : "unexpected argument \"" + options.file + "\"";
    // The checks run in this order and the first that fails is the message; flash without --board
    // and without --port reports the board.
    if (!boardGiven)
        return "--board is missing (uno, nodemcu or ttgo)";
    if (options.verb == Verb::Flash && options.port.empty())
        return "--port is missing (see \"trevanic-cli ports\")";
    if (options.file.empty())
        return "the firmware FILE is missing";
    if (options.verify && options.noVerify)
        return "--verify and --no-verify cannot both be given";
    // With board 2 (ttgo) --address is accepted; with uno or nodemcu it is refused even when the
    // text is a valid number.
    if (addressGiven && options.board != kEsp32Board)
        return "--address is only for the ttgo board (ESP32); the other boards write from 0x0";
    if (addressGiven && !ParseStartAddress(options.address))
        return "--address \"" + options.address + "\" is not a number; write it as 0x10000 or 65536";
    return "";
}

} // namespace

// A name matches a board by its exact decimal index ("2", not "02"), by its list text or by its
// short name, the last two ignoring case; "UNO" gives 0. The first board that matches wins.
std::optional<int> BoardNamed(std::string_view name) {
    const auto boards = Boards();
    for (std::size_t index = 0; index < boards.size(); ++index) {
        if (name == std::to_string(index) || SameLetters(name, boards[index].listText) ||
            (index < kShortBoardNames.size() && SameLetters(name, kShortBoardNames[index])))
            return static_cast<int>(index);
    }
    return std::nullopt;
}

ParsedArguments ParseArguments(const std::vector<std::string>& words) {
    if (words.empty())
        return Refused("a command is missing");
    const auto verb = VerbNamed(words.front());
    if (!verb)
        return Refused("unknown command \"" + words.front() + "\"");
    CliOptions options;
    options.verb = *verb;
    // Help and version ignore every further word.
    if (*verb == Verb::Help || *verb == Verb::Version)
        return {options, ""};

    bool boardGiven = false;
    bool addressGiven = false;
    bool onlyFilesNow = false;
    for (std::size_t at = 1; at < words.size(); ++at) {
        std::string word = words[at];
        // A word is the FILE when it follows "--", is a lone "-", or does not start with a dash; a
        // second such word is refused.
        if (onlyFilesNow || word == "-" || !word.starts_with("-")) {
            if (!options.file.empty())
                return Refused("more than one FILE: \"" + options.file + "\" and \"" + word + "\"");
            options.file = word;
            continue;
        }
        if (word == "--") {
            onlyFilesNow = true;
            continue;
        }
        // --help anywhere after the command turns the whole command line into help, even after
        // other options were read.
        if (word == "--help" || word == "-h") {
            options.verb = Verb::Help;
            return {options, ""};
        }
        std::optional<std::string> value;
        // "--port=/dev/ttyUSB0" splits into the name "--port" and the value "/dev/ttyUSB0" before
        // the name is looked up, so "--verify=1" is refused as taking no value.
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        const auto rule = std::find_if(kOptions.begin(), kOptions.end(),
                                       [&](const OptionRule& option) { return option.name == word; });
        // An option known only to another command is refused with the same message as one not
        // known at all.
        if (rule == kOptions.end() || !Allowed(*verb, word))
            return Refused("unknown option \"" + word + "\" for " + words.front());
        if (!rule->takesValue) {
            if (value)
                return Refused(word + " takes no value");
            options.*(rule->flag) = true;
            continue;
        }
        // Without "=", the value is the next word whatever it looks like, so "--port --json" sets
        // the port to "--json".
        if (!value) {
            if (at + 1 >= words.size())
                return Refused(word + " needs a value");
            value = words[++at];
        }
        if (rule->text) {
            options.*(rule->text) = *value;
            // Notes that an address was given, for MissingOrWrong and for the default address
            // below.
            addressGiven |= word == "--address";
            continue;
        }
        // Only --board reaches here, as the one value option without a text member.
        const auto board = BoardNamed(*value);
        if (!board)
            return Refused("unknown board \"" + *value + "\" (uno, nodemcu or ttgo)");
        options.board = *board;
        boardGiven = true;
    }
    // Missing or wrong words are reported before the monitor options are checked and turned into
    // numbers.
    if (const std::string wrong = MissingOrWrong(options, boardGiven, addressGiven); !wrong.empty())
        return Refused(wrong);
    if (const std::string wrong = MonitorOptionsWrong(options); !wrong.empty())
        return Refused(wrong);
    // With no --address the address comes from the file's name alone, the part after the last
    // slash or backslash: "out/app.bin" gives DefaultStartAddress("app.bin"); a name with no
    // separator is used whole, since npos + 1 is 0.
    if (!addressGiven && !options.file.empty())
        options.address =
            std::string(DefaultStartAddress(options.file.substr(options.file.find_last_of("/\\") + 1)));
    return {options, ""};
}

} // namespace trevanic::cli
