// SPDX-License-Identifier: MIT
// The core renders each command as one Windows command line; these cases check that Windows' own
// rules split it back into exactly the intended arguments, whatever the user typed.
#include "upload/command_builder.h"
#include "win32/utf.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <vector>

namespace trevanic::win32 {
namespace {

// Splits a line by the system's own rule, CommandLineToArgvW, and turns each piece back into UTF-8
// so it compares with the Command's strings.
std::vector<std::string> SplitByWindows(const std::string& commandLine) {
    int count = 0;
    // The Widen temporary lives to the end of the full expression, so the buffer passed to the
    // call stays valid while the call runs.
    wchar_t** arguments = CommandLineToArgvW(Widen(commandLine).c_str(), &count);
    std::vector<std::string> split;
    // If the call fails and returns null, the result is an empty vector, which can never equal
    // Intended, since that always holds at least the program.
    for (int i = 0; arguments && i < count; ++i)
        split.push_back(Narrow(arguments[i]));
    LocalFree(arguments);
    return split;
}

// The expected split is the program as the first element, where the system puts argv[0], followed
// by the arguments in order.
std::vector<std::string> Intended(const Command& command) {
    std::vector<std::string> arguments{command.Program()};
    const auto rest = command.Arguments();
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

struct HostileCase {
    const char* name;
    std::string applicationFolder;
    // Going by how the request is built elsewhere, the initializers are the board index, port,
    // folder, file name and address.
    UploadRequest request; // board index set per run
};

// Each case puts into the user-typed fields what naive quoting gets wrong: spaces, embedded
// quotes, runs of backslashes before a quote or at the end, tabs, empty strings and non-ASCII
// text.
const HostileCase kHostileCases[] = {
    {"plain", R"(C:\Flash)", {0, "COM3", R"(C:\fw)", "blink.hex", "0x1000"}},
    {"port that adds an option",
     R"(C:\Flash)",
     {0, "COM3 --after no_reset", R"(C:\fw)", "blink.hex", "0x1000"}},
    {"address that closes a quote", R"(C:\Flash)", {0, "COM3", R"(C:\fw)", "fw.bin", R"(0x1000" & calc)"}},
    {"folders with spaces and a trailing backslash",
     R"(C:\dir with space)",
     {0, "COM3", R"(C:\dir with space\)", "my fw.hex", "0x0000"}},
    {"empty values", R"(C:\Flash)", {0, "", "", "", ""}},
    {"backslashes before quotes", R"(C:\Flash)", {0, R"(COM3\")", R"(C:\a\\)", R"(x\"y.hex)", R"(\\"0x0)"}},
    {"tabs and non-ASCII",
     "C:\\Pr\xC3\xBC"
     "fung",
     {0, "COM\t3", "C:\\\xE2\x9C\x93 fw", "f\xC3\xBCr.hex", "0x0\t"}},
};

// gtest calls PrintTo to show a parameter, and printing only the case name keeps failure output
// readable.
void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

class CommandLineRoundTrip : public ::testing::TestWithParam<std::tuple<HostileCase, int>> {};

TEST_P(CommandLineRoundTrip, WindowsSplitsTheLineIntoTheIntendedArguments) {
    // The structured binding copies the tuple's parts, so setting the board index changes only
    // this run's copy of the request.
    auto [hostile, board] = GetParam();
    hostile.request.boardIndex = board;
    const Command command =
        BuildCommand(hostile.request, Platform::Windows,
                     ToolsFolderPaths(board, hostile.applicationFolder, Platform::Windows));
    EXPECT_EQ(SplitByWindows(command.WindowsCommandLine()), Intended(command))
        << command.WindowsCommandLine();
}

// Each of the 7 cases runs on boards 0, 1 and 2, which gives 21 runs.
INSTANTIATE_TEST_SUITE_P(EveryBoard, CommandLineRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kHostileCases), ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_board" +
                                                std::to_string(std::get<1>(info.param));
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'. For example, "plain" on board 1
                             // becomes "plain_board1". The cast to unsigned char keeps isalnum
                             // defined for bytes above 127.
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace trevanic::win32
