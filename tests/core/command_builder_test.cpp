// SPDX-License-Identifier: MIT
#include "upload/command_builder.h"
#include "windows_argv.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// The defaults make a Windows request; the fields go in the order board, port, folder, file, start
// address.
UploadRequest Request(int board, std::string port = "COM3", std::string folder = "C:\\fw",
                      std::string file = "blink.hex", std::string address = "0x1000") {
    return {board, std::move(port), std::move(folder), std::move(file), std::move(address)};
}

// The command with the board table's own tools, as the Windows program always runs it.
Command TableCommand(const UploadRequest& request, Platform platform, const std::string& applicationFolder) {
    // BuildCommand takes the tool paths as a separate argument, so this helper supplies the ones
    // under the application folder, while RunsTheToolsItIsGiven hands it tools found elsewhere.
    return BuildCommand(request, platform, ToolsFolderPaths(request.boardIndex, applicationFolder, platform));
}

Command WindowsCommand(const UploadRequest& request) {
    // Every Windows expectation below is written against this application folder.
    return TableCommand(request, Platform::Windows, "C:\\Flash");
}

// A named Windows case: the request and the whole line it must render.
struct WindowsCase {
    const char* name;
    UploadRequest request;
    std::string commandLine;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const WindowsCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsCommandLineTest : public ::testing::TestWithParam<WindowsCase> {};

// The whole rendered line must match, so any change in quoting or argument order shows up.
TEST_P(WindowsCommandLineTest, RendersTheBoardTableLine) {
    EXPECT_EQ(WindowsCommand(GetParam().request).WindowsCommandLine(), GetParam().commandLine);
}

// Paths are quoted, and the -C and -U values are glued to their option, so an empty port leaves a
// bare -P, while a standalone empty value is written as "" to keep its place; a folder of "C:"
// joins its file with a single backslash. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    BoardTable, WindowsCommandLineTest,
    ::testing::Values(
        WindowsCase{"Uno", Request(0),
                    R"("C:\Flash\tools\avrdude" -C"C:\Flash\tools\avrdude.conf" -v -V -patmega328p -carduino)"
                    R"( -PCOM3 -b115200 -D -Uflash:w:"C:\fw\blink.hex":i)"},
        WindowsCase{
            "NodeMcu", Request(1, "COM3", "C:\\fw", "fw.bin"),
            R"("C:\Flash\tools\python3\python3" -I "C:\Flash\tools\upload.py" --chip esp8266 --port COM3)"
            R"( --baud 115200 --before default_reset --after hard_reset write_flash 0x0 "C:\fw\fw.bin")"},
        WindowsCase{
            "LoRa", Request(2, "COM3", "C:\\fw", "master_v2.bin", "0x1000"),
            R"("C:\Flash\tools\esptool.exe" --chip esp32 --port COM3 --baud 921600 --before default_reset)"
            R"( --after hard_reset write_flash -z --flash_mode dio --flash_freq 80m --flash_size 4MB)"
            R"( 0x1000 "C:\fw\master_v2.bin")"},
        WindowsCase{"FileInDriveRoot", Request(0, "COM3", "C:", "blink.hex"),
                    R"("C:\Flash\tools\avrdude" -C"C:\Flash\tools\avrdude.conf" -v -V -patmega328p -carduino)"
                    R"( -PCOM3 -b115200 -D -Uflash:w:"C:\blink.hex":i)"},
        WindowsCase{"UnoWithoutPort", Request(0, ""),
                    R"("C:\Flash\tools\avrdude" -C"C:\Flash\tools\avrdude.conf" -v -V -patmega328p -carduino)"
                    R"( -P -b115200 -D -Uflash:w:"C:\fw\blink.hex":i)"},
        // An empty port stays an argument of its own instead of letting "--baud" take its place.
        WindowsCase{
            "NodeMcuWithoutPort", Request(1, "", "C:\\fw", "fw.bin"),
            R"("C:\Flash\tools\python3\python3" -I "C:\Flash\tools\upload.py" --chip esp8266 --port "")"
            R"( --baud 115200 --before default_reset --after hard_reset write_flash 0x0 "C:\fw\fw.bin")"},
        WindowsCase{
            "LoRaWithoutAddress", Request(2, "COM3", "C:\\fw", "fw.bin", ""),
            R"("C:\Flash\tools\esptool.exe" --chip esp32 --port COM3 --baud 921600 --before default_reset)"
            R"( --after hard_reset write_flash -z --flash_mode dio --flash_freq 80m --flash_size 4MB)"
            R"( "" "C:\fw\fw.bin")"},
        WindowsCase{"FileNameWithSpaces", Request(0, "COM3", "C:\\my fw", "my fw v2.hex"),
                    R"("C:\Flash\tools\avrdude" -C"C:\Flash\tools\avrdude.conf" -v -V -patmega328p -carduino)"
                    R"( -PCOM3 -b115200 -D -Uflash:w:"C:\my fw\my fw v2.hex":i)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Boards -1, 3 and 100 produce an empty command on both platforms, an empty Windows line and empty
// tool paths, so nothing can run for an index outside the table.
TEST(BuildCommand, BoardOutsideTheTableBuildsNothing) {
    for (const int board : {-1, 3, 100}) {
        EXPECT_TRUE(WindowsCommand(Request(board)).IsEmpty()) << board;
        EXPECT_TRUE(TableCommand(Request(board), Platform::Posix, "/opt/trevanic").IsEmpty()) << board;
        EXPECT_EQ(WindowsCommand(Request(board)).WindowsCommandLine(), "") << board;
        const ToolPaths none = ToolsFolderPaths(board, "C:\\Flash", Platform::Windows);
        EXPECT_EQ(none.program + none.config + none.script, "") << board;
    }
}

// A named POSIX case: the program and the exact argument list it must get.
struct PosixCase {
    const char* name;
    UploadRequest request;
    std::string program;
    std::vector<std::string> arguments;
};

void PrintTo(const PosixCase& c, std::ostream* os) {
    *os << c.name;
}

class PosixArgumentsTest : public ::testing::TestWithParam<PosixCase> {};

// On POSIX the program and each argument are kept apart, so no quoting applies and a value with
// spaces is still one argument.
TEST_P(PosixArgumentsTest, StartsTheToolWithOneArgumentPerValue) {
    const Command command = TableCommand(GetParam().request, Platform::Posix, "/opt/trevanic");
    EXPECT_EQ(command.Program(), GetParam().program);
    EXPECT_EQ(command.Arguments(), GetParam().arguments);
}

// The NodeMcu expectations write 0x0 whatever this address holds, so only the LoRa cases use it.
UploadRequest PosixRequest(int board, std::string port, std::string file, std::string address = "0x0000") {
    return {board, std::move(port), "/home/ann/fw", std::move(file), std::move(address)};
}

// A port holding spaces, options and shell syntax reaches the tool as one unchanged argument, and
// an empty port or address stays an empty element in its place rather than vanishing.
INSTANTIATE_TEST_SUITE_P(
    BoardTable, PosixArgumentsTest,
    ::testing::Values(
        PosixCase{"Uno",
                  PosixRequest(0, "/dev/ttyUSB0", "blink.hex"),
                  "/opt/trevanic/tools/avrdude",
                  {"-C/opt/trevanic/tools/avrdude.conf", "-v", "-V", "-patmega328p", "-carduino",
                   "-P/dev/ttyUSB0", "-b115200", "-D", "-Uflash:w:/home/ann/fw/blink.hex:i"}},
        PosixCase{"NodeMcu",
                  PosixRequest(1, "/dev/ttyUSB0", "fw.bin"),
                  "/opt/trevanic/tools/python3/python3",
                  {"-I", "/opt/trevanic/tools/upload.py", "--chip", "esp8266", "--port", "/dev/ttyUSB0",
                   "--baud", "115200", "--before", "default_reset", "--after", "hard_reset", "write_flash",
                   "0x0", "/home/ann/fw/fw.bin"}},
        PosixCase{"LoRa",
                  PosixRequest(2, "/dev/ttyACM0", "my fw v2.bin", "0x1000"),
                  "/opt/trevanic/tools/esptool",
                  {"--chip",       "esp32",      "--port",       "/dev/ttyACM0",
                   "--baud",       "921600",     "--before",     "default_reset",
                   "--after",      "hard_reset", "write_flash",  "-z",
                   "--flash_mode", "dio",        "--flash_freq", "80m",
                   "--flash_size", "4MB",        "0x1000",       "/home/ann/fw/my fw v2.bin"}},
        PosixCase{"HostilePortStaysOneArgument",
                  PosixRequest(1, "x --after no_reset; rm -rf ~", "fw.bin"),
                  "/opt/trevanic/tools/python3/python3",
                  {"-I", "/opt/trevanic/tools/upload.py", "--chip", "esp8266", "--port",
                   "x --after no_reset; rm -rf ~", "--baud", "115200", "--before", "default_reset", "--after",
                   "hard_reset", "write_flash", "0x0", "/home/ann/fw/fw.bin"}},
        PosixCase{"EmptyPortStaysAnArgument",
                  PosixRequest(2, "", "fw.bin", ""),
                  "/opt/trevanic/tools/esptool",
                  {"--chip",      "esp32",        "--port",        "",        "--baud",
                   "921600",      "--before",     "default_reset", "--after", "hard_reset",
                   "write_flash", "-z",           "--flash_mode",  "dio",     "--flash_freq",
                   "80m",         "--flash_size", "4MB",           "",        "/home/ann/fw/fw.bin"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values a user can type or a file can be named: whatever they hold, each must come back from
// the Windows command line as exactly the argument it was.
struct HostileCase {
    // Each field goes into every board's request, so each value lands wherever that board's
    // command puts it.
    const char* name;
    std::string port;
    std::string address;
    std::string folder;
    std::string file;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileValuesTest : public ::testing::TestWithParam<HostileCase> {};

// Splitting the rendered line by the Windows rules must give back the program and then each
// argument exactly; the application folder holds a space, so the program path must be quoted too.
TEST_P(HostileValuesTest, EachValueStaysOneArgumentOnTheWindowsCommandLine) {
    const auto& value = GetParam();
    // All three boards are tried, since each places port, address and file differently and glues
    // some of them to an option.
    for (const int board : {0, 1, 2}) {
        const UploadRequest request{board, value.port, value.folder, value.file, value.address};
        const Command command = TableCommand(request, Platform::Windows, "C:\\Program Files\\Flash");
        std::vector<std::string> expected{command.Program()};
        for (const auto& argument : command.Arguments())
            expected.push_back(argument);
        // The rendered line is printed on failure to show how it was quoted.
        EXPECT_EQ(testing::SplitWindowsCommandLine(command.WindowsCommandLine()), expected)
            << "board " << board << ": " << command.WindowsCommandLine();
    }
}

// The cases cover quotes, backslashes before a quote or at the end of a value, tabs and newlines,
// empty values, leading and trailing spaces, and non-ASCII folder and file names.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileValuesTest,
    ::testing::Values(HostileCase{"OptionsInPort", "COM3 --after no_reset", "0x1000", "C:\\fw", "a.hex"},
                      HostileCase{"QuoteInAddress", "COM3", "0x1000\" & calc", "C:\\fw", "a.bin"},
                      HostileCase{"QuoteAndBackslashes", "COM3\\\" x", "0x1000\\\\\"", "C:\\fw", "a.bin"},
                      HostileCase{"TrailingBackslashInPort", "COM3\\", "0x1000\\", "C:\\fw", "a.bin"},
                      HostileCase{"TabsAndNewlines", "CO\tM3", "0x10\n00", "C:\\f\tw", "a\tb.hex"},
                      HostileCase{"EmptyValues", "", "", "", ""},
                      HostileCase{"SpacesEverywhere", " COM3 ", " ", "C:\\a b\\c d", "my fw v2.bin"},
                      HostileCase{"BackslashBeforeClosingQuote", "COM3", "0x0", "C:\\fw\\", "x\\"},
                      HostileCase{"NonAscii", "COM3", "0x0", "C:\\Übungen\\ファーム", "blinkt grün.hex"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tools found outside the tools folder take the table's places in the command, nothing else moves.
TEST(BuildCommand, RunsTheToolsItIsGiven) {
    // ToolPaths holds program, config and script in that order; each field a board's command does
    // not take is left empty here.
    const ToolPaths avrdude{"/usr/bin/avrdude", "/etc/avrdude.conf", {}};
    // With nothing to quote, PosixCommandLine is the program and the arguments joined by single
    // spaces, and the given config takes the table's place after -C.
    EXPECT_EQ(BuildCommand(PosixRequest(0, "/dev/ttyUSB0", "blink.hex"), Platform::Posix, avrdude)
                  .PosixCommandLine(),
              "/usr/bin/avrdude -C/etc/avrdude.conf -v -V -patmega328p -carduino -P/dev/ttyUSB0 -b115200 -D "
              "-Uflash:w:/home/ann/fw/blink.hex:i");
    // The given script takes the slot after -I; the rest of the NodeMcu command is unchanged.
    const ToolPaths python{"/usr/bin/python3", {}, "/home/ann/.arduino15/esp8266/3.1.2/tools/upload.py"};
    EXPECT_EQ(
        BuildCommand(PosixRequest(1, "/dev/ttyUSB0", "fw.bin"), Platform::Posix, python).PosixCommandLine(),
        "/usr/bin/python3 -I /home/ann/.arduino15/esp8266/3.1.2/tools/upload.py --chip esp8266 --port "
        "/dev/ttyUSB0 --baud 115200 --before default_reset --after hard_reset write_flash 0x0 "
        "/home/ann/fw/fw.bin");
    // For the LoRa board only the program is swapped.
    const ToolPaths esptool{"/home/ann/.local/bin/esptool.py", {}, {}};
    EXPECT_EQ(
        BuildCommand(PosixRequest(2, "/dev/ttyUSB0", "fw.bin", "0x1000"), Platform::Posix, esptool).Program(),
        "/home/ann/.local/bin/esptool.py");
}

// A value with a single quote is wrapped in single quotes, with the quote written as '\''; a path
// with a space is single-quoted; rfind at position 0 checks that the line starts with the unquoted
// program.
TEST(PosixCommandLine, QuotesWhatAShellWouldSplit) {
    const Command command =
        TableCommand(PosixRequest(1, "it's here", "my fw.bin"), Platform::Posix, "/opt/trevanic");
    const std::string line = command.PosixCommandLine();
    EXPECT_NE(line.find("--port 'it'\\''s here' --baud"), std::string::npos) << line;
    EXPECT_NE(line.find("'/home/ann/fw/my fw.bin'"), std::string::npos) << line;
    EXPECT_EQ(line.rfind("/opt/trevanic/tools/python3/python3 -I ", 0), 0u) << line;
}

} // namespace
} // namespace trevanic
