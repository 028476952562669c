// SPDX-License-Identifier: MIT
#include "upload/tool_locator.h"

#include "fakes/fake_tool_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace trevanic {

bool operator==(const ToolPaths& a, const ToolPaths& b) {
    return a.program == b.program && a.config == b.config && a.script == b.script;
}

void PrintTo(const ToolPaths& tools, std::ostream* os) {
    *os << "{" << tools.program << ", " << tools.config << ", " << tools.script << "}";
}

namespace {

constexpr const char* kCore = "/home/ann/.arduino15/packages/esp8266/hardware/esp8266";

// A system with these files (all executable unless named in `plain`) and these programs on the PATH.
struct SystemState {
    std::vector<std::string> files;
    std::map<std::string, std::string> onPath;
    std::vector<std::string> plain = {};
};

testing::FakeToolProbe ProbeOf(const SystemState& system) {
    testing::FakeToolProbe probe;
    probe.everyFileExists = false;
    probe.home = "/home/ann";
    for (const auto& file : system.files)
        probe.files[file] = true;
    for (const auto& file : system.plain)
        probe.files[file] = false;
    probe.onPath = system.onPath;
    for (const auto& [name, path] : system.onPath)
        probe.files[path] = true;
    return probe;
}

std::string CoreUploadPy(const std::string& version) {
    return std::string(kCore) + "/" + version + "/tools/upload.py";
}

struct ResolveCase {
    const char* name;
    int board;
    Platform platform;
    SystemState system;
    ToolPaths expected;
};

void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolveToolsTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveToolsTest, TakesTheToolsFolderFirstThenTheSystem) {
    const auto& c = GetParam();
    auto probe = ProbeOf(c.system);
    const std::string application = c.platform == Platform::Windows ? "C:\\Flash" : "/opt/trevanic";
    EXPECT_EQ(ResolveTools(c.board, application, c.platform, probe), c.expected);
}

const std::map<std::string, std::string> kDebianTools{{"avrdude", "/usr/bin/avrdude"},
                                                      {"python3", "/usr/bin/python3"},
                                                      {"esptool", "/home/ann/.local/bin/esptool"}};

INSTANTIATE_TEST_SUITE_P(
    Boards, ResolveToolsTest,
    ::testing::Values(
        ResolveCase{"UnoFromTheToolsFolder",
                    0,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude.conf", "/etc/avrdude.conf"},
                     kDebianTools},
                    {"/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude.conf", ""}},
        ResolveCase{"UnoFromDebian",
                    0,
                    Platform::Posix,
                    {{"/etc/avrdude.conf"}, kDebianTools},
                    {"/usr/bin/avrdude", "/etc/avrdude.conf", ""}},
        ResolveCase{"UnoEachFileOnItsOwn",
                    0,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/avrdude", "/etc/avrdude.conf"}, kDebianTools},
                    {"/opt/trevanic/tools/avrdude", "/etc/avrdude.conf", ""}},
        ResolveCase{"UnoFoundNowhereKeepsTheToolsFolder",
                    0,
                    Platform::Posix,
                    {{}, {}},
                    {"/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude.conf", ""}},
        // A file that is there but cannot run stays chosen, so the findings can say so.
        ResolveCase{"UnoNotExecutableInTheToolsFolder",
                    0,
                    Platform::Posix,
                    {{"/etc/avrdude.conf"}, kDebianTools, {"/opt/trevanic/tools/avrdude"}},
                    {"/opt/trevanic/tools/avrdude", "/etc/avrdude.conf", ""}},
        ResolveCase{"NodeMcuNewestCoreWithAnUploadPy",
                    1,
                    Platform::Posix,
                    {{CoreUploadPy("2.7.4"), CoreUploadPy("3.0.9"), CoreUploadPy("3.0.10"),
                      std::string(kCore) + "/3.1.0/platform.txt"},
                     kDebianTools},
                    {"/usr/bin/python3", "", CoreUploadPy("3.0.10")}},
        ResolveCase{"NodeMcuToolsFolderBeforeTheCore",
                    1,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/upload.py", CoreUploadPy("3.1.2")}, kDebianTools},
                    {"/usr/bin/python3", "", "/opt/trevanic/tools/upload.py"}},
        ResolveCase{"NodeMcuWithoutCoreOrPython",
                    1,
                    Platform::Posix,
                    {{}, {}},
                    {"/opt/trevanic/tools/python3/python3", "", "/opt/trevanic/tools/upload.py"}},
        ResolveCase{"LoRaEsptoolOnThePath",
                    2,
                    Platform::Posix,
                    {{}, kDebianTools},
                    {"/home/ann/.local/bin/esptool", "", ""}},
        ResolveCase{"LoRaOlderEsptoolName",
                    2,
                    Platform::Posix,
                    {{}, {{"esptool.py", "/usr/local/bin/esptool.py"}}},
                    {"/usr/local/bin/esptool.py", "", ""}},
        ResolveCase{"LoRaToolsFolderFirst",
                    2,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/esptool"}, kDebianTools},
                    {"/opt/trevanic/tools/esptool", "", ""}},
        ResolveCase{"WindowsNeverLooksElsewhere",
                    0,
                    Platform::Windows,
                    {{"/etc/avrdude.conf"}, kDebianTools},
                    {"C:\\Flash\\tools\\avrdude", "C:\\Flash\\tools\\avrdude.conf", ""}},
        ResolveCase{"WindowsLoRa",
                    2,
                    Platform::Windows,
                    {{}, kDebianTools},
                    {"C:\\Flash\\tools\\esptool.exe", "", ""}},
        ResolveCase{"BoardOutsideTheTable", -1, Platform::Posix, {{}, kDebianTools}, {"", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveTools, AnUnknownHomeSkipsTheCore) {
    auto probe = ProbeOf({{CoreUploadPy("3.1.2")}, kDebianTools});
    probe.home = "";
    EXPECT_EQ(ResolveTools(1, "/opt/trevanic", Platform::Posix, probe).script,
              "/opt/trevanic/tools/upload.py");
}

struct FindingsCase {
    const char* name;
    int board;
    Platform platform;
    ToolPaths tools;
    SystemState system;
    std::vector<std::string> findings;
};

void PrintTo(const FindingsCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingToolFindingsTest : public ::testing::TestWithParam<FindingsCase> {};

TEST_P(MissingToolFindingsTest, NamesEachFileThatStopsTheRunAndHowToGetIt) {
    const auto& c = GetParam();
    auto probe = ProbeOf(c.system);
    EXPECT_EQ(MissingToolFindings(c.board, c.tools, c.platform, probe), c.findings);
}

const ToolPaths kUnoTools{"/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude.conf", ""};
const ToolPaths kWindowsUnoTools{"C:\\Flash\\tools\\avrdude", "C:\\Flash\\tools\\avrdude.conf", ""};
const ToolPaths kWindowsNodeMcuTools{"C:\\Flash\\tools\\python3\\python3", "", "C:\\Flash\\tools\\upload.py"};

INSTANTIATE_TEST_SUITE_P(
    Boards, MissingToolFindingsTest,
    ::testing::Values(
        FindingsCase{"UnoReady",
                     0,
                     Platform::Posix,
                     {"/usr/bin/avrdude", "/etc/avrdude.conf", ""},
                     {{"/usr/bin/avrdude", "/etc/avrdude.conf"}, {}},
                     {}},
        FindingsCase{
            "UnoNowhere",
            0,
            Platform::Posix,
            kUnoTools,
            {{}, {}},
            {"/opt/trevanic/tools/avrdude is missing and avrdude is not on the PATH: install it with "
             "sudo apt install avrdude.",
             "/opt/trevanic/tools/avrdude.conf is missing and so is /etc/avrdude.conf: it comes with "
             "avrdude (sudo apt install avrdude)."}},
        FindingsCase{"UnoNotExecutable",
                     0,
                     Platform::Posix,
                     kUnoTools,
                     {{"/opt/trevanic/tools/avrdude.conf"}, {}, {"/opt/trevanic/tools/avrdude"}},
                     {"/opt/trevanic/tools/avrdude is there but is not executable: chmod +x makes it so."}},
        FindingsCase{
            "NodeMcuNowhere",
            1,
            Platform::Posix,
            {"/opt/trevanic/tools/python3/python3", "", "/opt/trevanic/tools/upload.py"},
            {{}, {}},
            {"/opt/trevanic/tools/python3/python3 is missing and python3 is not on the PATH: install it "
             "with sudo apt install python3.",
             "/opt/trevanic/tools/upload.py is missing and no ESP8266 Arduino core is in "
             "~/.arduino15/packages/esp8266/hardware/esp8266: install \"esp8266\" in the Arduino IDE's "
             "Boards Manager."}},
        FindingsCase{
            "LoRaNowhere",
            2,
            Platform::Posix,
            {"/opt/trevanic/tools/esptool", "", ""},
            {{}, {}},
            {"/opt/trevanic/tools/esptool is missing and neither esptool nor esptool.py is on the PATH: "
             "install it with pipx install esptool (Debian 12 has no esptool package)."}},
        // Windows runs tools\avrdude from avrdude.exe, so that is the file that must be there.
        FindingsCase{
            "WindowsUnoWithoutItsConf",
            0,
            Platform::Windows,
            kWindowsUnoTools,
            {{"C:\\Flash\\tools\\avrdude.exe"}, {}},
            {"C:\\Flash\\tools\\avrdude.conf is missing: put the avrdude.conf that comes with avrdude.exe "
             "into the tools folder C:\\Flash\\tools."}},
        FindingsCase{
            "WindowsUnoWithoutTheExe",
            0,
            Platform::Windows,
            kWindowsUnoTools,
            {{"C:\\Flash\\tools\\avrdude", "C:\\Flash\\tools\\avrdude.conf"}, {}},
            {"C:\\Flash\\tools\\avrdude.exe is missing: put avrdude.exe (from the Arduino IDE or the "
             "avrdude releases) into the tools folder C:\\Flash\\tools."}},
        FindingsCase{
            "WindowsNodeMcuNowhere",
            1,
            Platform::Windows,
            kWindowsNodeMcuTools,
            {{}, {}},
            {"C:\\Flash\\tools\\python3\\python3.exe is missing: put a Python 3 for Windows into "
             "C:\\Flash\\tools\\python3 and rename its python.exe to python3.exe.",
             "C:\\Flash\\tools\\upload.py is missing: put upload.py and its esptool and pyserial folders "
             "from the ESP8266 Arduino core into the tools folder C:\\Flash\\tools."}},
        FindingsCase{"WindowsLoRaReady",
                     2,
                     Platform::Windows,
                     {"C:\\Flash\\tools\\esptool.exe", "", ""},
                     {{"C:\\Flash\\tools\\esptool.exe"}, {}},
                     {}},
        FindingsCase{"BoardOutsideTheTable", 5, Platform::Posix, {}, {{}, {}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace trevanic
