// SPDX-License-Identifier: MIT
#include "upload/tool_locator.h"

#include "fakes/fake_tool_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace trevanic {

// EXPECT_EQ compares ToolPaths through this operator, which checks program, config and script
// together. It lives in namespace trevanic, so argument-dependent lookup finds it from gtest's
// templates.
bool operator==(const ToolPaths& a, const ToolPaths& b) {
    return a.program == b.program && a.config == b.config && a.script == b.script;
}

// gtest finds PrintTo by argument-dependent lookup and uses it to show a ToolPaths as {program,
// config, script} in failure messages. An empty path shows as nothing between the commas.
void PrintTo(const ToolPaths& tools, std::ostream* os) {
    *os << "{" << tools.program << ", " << tools.config << ", " << tools.script << "}";
}

namespace {

// Root of the ESP8266 core under the fake home. Each version of the core is a subfolder of it,
// which CoreUploadPy joins in.
constexpr const char* kCore = "/home/ann/.arduino15/packages/esp8266/hardware/esp8266";

// A system with these programs and these plain files (which no one may run), these folders,
// links and programs on the PATH. A file is plain unless a row names it a program, so a rule that
// wrongly asks a data file to be executable shows.
struct SystemState {
    // Paths that exist and may be run; ProbeOf marks them executable.
    std::vector<std::string> programs;
    // Maps a command name to the path a PATH search finds. ProbeOf also makes each such path an
    // executable file, so a row need not list it again.
    std::map<std::string, std::string> onPath;
    // The defaulted members let a row stop after onPath, as {{}, {}} does for a system with
    // nothing installed.
    std::vector<std::string> files = {};
    // Paths that exist as folders, not files. The rows where a tools path is a folder, such as
    // WindowsEsptoolExeIsAFolder, depend on this.
    std::vector<std::string> folders = {};
    // Maps a link to the path it leads to, such as a tools-folder python3 that leads to a system
    // Python.
    std::map<std::string, std::string> links = {};
};

// Turns a SystemState into a FakeToolProbe in which nothing exists unless the state lists it.
testing::FakeToolProbe ProbeOf(const SystemState& system) {
    testing::FakeToolProbe probe;
    // With everyFileExists off, any path the state does not name reads as missing.
    probe.everyFileExists = false;
    probe.home = "/home/ann";
    // files maps a path to whether it may be run, and plain files are written first as false.
    for (const auto& file : system.files)
        probe.files[file] = false;
    // Programs are written after plain files, so a path listed both ways ends up executable.
    for (const auto& program : system.programs)
        probe.files[program] = true;
    probe.onPath = system.onPath;
    // Each PATH hit is made executable, which overrides a plain-file entry for the same path.
    for (const auto& [name, path] : system.onPath)
        probe.files[path] = true;
    // Folders and links are copied as given, with no check that a link's target exists.
    probe.folders.insert(system.folders.begin(), system.folders.end());
    probe.links = system.links;
    return probe;
}

// For example, CoreUploadPy("3.0.10") gives kCore followed by "/3.0.10/tools/upload.py".
std::string CoreUploadPy(const std::string& version) {
    return std::string(kCore) + "/" + version + "/tools/upload.py";
}

// board indexes the board table. The rows use 0 for the Uno, 1 for the NodeMCU and 2 for the LoRa
// board, as their names say, and -1 for an index outside the table.
struct ResolveCase {
    const char* name;
    int board;
    Platform platform;
    SystemState system;
    // The expected program, config and script; an empty string marks a file the board does not
    // use.
    ToolPaths expected;
};

// Prints only the case name, so a failing parameter is reported by name rather than as raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolveToolsTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveToolsTest, TakesTheToolsFolderFirstThenTheSystem) {
    const auto& c = GetParam();
    // Each row builds its own probe, so rows share no fake files.
    auto probe = ProbeOf(c.system);
    // The application folder follows the platform's path style, so the Windows rows expect paths
    // joined with backslashes.
    const std::string application = c.platform == Platform::Windows ? "C:\\Flash" : "/opt/trevanic";
    EXPECT_EQ(ResolveTools(c.board, application, c.platform, probe), c.expected);
}

// The PATH of a Debian system with avrdude and python3 in /usr/bin and esptool in the user's local
// bin folder. ProbeOf also makes each of these paths an executable file.
const std::map<std::string, std::string> kDebianTools{{"avrdude", "/usr/bin/avrdude"},
                                                      {"python3", "/usr/bin/python3"},
                                                      {"esptool", "/home/ann/.local/bin/esptool"}};

// The lambda turns case names into test names. Uno rows take each file from the tools folder first
// and resolve program and conf separately; found nowhere, they keep the tools-folder paths so the
// findings can name them. NodeMcuNewestCoreWithAnUploadPy picks 3.0.10 over 3.0.9, so versions
// compare by number, not as text, and it skips 3.1.0 for lacking upload.py. For LoRa, a
// tools/esptool folder holding a Python package gives way to tools/esp32/esptool or the PATH. The
// Windows rows ignore the PATH and /etc, and an unknown board gives three empty paths.
INSTANTIATE_TEST_SUITE_P(
    Boards, ResolveToolsTest,
    ::testing::Values(
        ResolveCase{"UnoFromTheToolsFolder",
                    0,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/avrdude"},
                     kDebianTools,
                     {"/opt/trevanic/tools/avrdude.conf", "/etc/avrdude.conf"}},
                    {"/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude.conf", ""}},
        ResolveCase{"UnoFromDebian",
                    0,
                    Platform::Posix,
                    {{}, kDebianTools, {"/etc/avrdude.conf"}},
                    {"/usr/bin/avrdude", "/etc/avrdude.conf", ""}},
        ResolveCase{"UnoEachFileOnItsOwn",
                    0,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/avrdude"}, kDebianTools, {"/etc/avrdude.conf"}},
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
                    {{}, kDebianTools, {"/etc/avrdude.conf", "/opt/trevanic/tools/avrdude"}},
                    {"/opt/trevanic/tools/avrdude", "/etc/avrdude.conf", ""}},
        ResolveCase{"NodeMcuNewestCoreWithAnUploadPy",
                    1,
                    Platform::Posix,
                    {{},
                     kDebianTools,
                     {CoreUploadPy("2.7.4"), CoreUploadPy("3.0.9"), CoreUploadPy("3.0.10"),
                      std::string(kCore) + "/3.1.0/platform.txt"}},
                    {"/usr/bin/python3", "", CoreUploadPy("3.0.10")}},
        ResolveCase{"NodeMcuToolsFolderBeforeTheCore",
                    1,
                    Platform::Posix,
                    {{}, kDebianTools, {"/opt/trevanic/tools/upload.py", CoreUploadPy("3.1.2")}},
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
        // Today's layout: tools/esptool is the ESP32's program.
        ResolveCase{"LoRaEsptoolProgramBesideTheNodeMcuFiles",
                    2,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/esptool", "/opt/trevanic/tools/esp32/esptool"},
                     kDebianTools,
                     {"/opt/trevanic/tools/upload.py"}},
                    {"/opt/trevanic/tools/esptool", "", ""}},
        // One tools folder for both ESP boards: tools/esptool is upload.py's esptool folder.
        ResolveCase{"LoRaInItsOwnFolderWhenEsptoolIsUploadPysFolder",
                    2,
                    Platform::Posix,
                    {{"/opt/trevanic/tools/esp32/esptool"},
                     kDebianTools,
                     {"/opt/trevanic/tools/upload.py", "/opt/trevanic/tools/esptool/esptool/__init__.py"}},
                    {"/opt/trevanic/tools/esp32/esptool", "", ""}},
        ResolveCase{"LoRaFromThePathWhenEsptoolIsOnlyAFolder",
                    2,
                    Platform::Posix,
                    {{}, kDebianTools, {"/opt/trevanic/tools/esptool/esptool/__init__.py"}},
                    {"/home/ann/.local/bin/esptool", "", ""}},
        ResolveCase{"LoRaFolderAndNothingElseKeepsTheToolsFolderPath",
                    2,
                    Platform::Posix,
                    {{}, {}, {"/opt/trevanic/tools/esptool/esptool/__init__.py"}},
                    {"/opt/trevanic/tools/esptool", "", ""}},
        ResolveCase{"WindowsNeverLooksElsewhere",
                    0,
                    Platform::Windows,
                    {{}, kDebianTools, {"/etc/avrdude.conf"}},
                    {"C:\\Flash\\tools\\avrdude", "C:\\Flash\\tools\\avrdude.conf", ""}},
        ResolveCase{"WindowsLoRa",
                    2,
                    Platform::Windows,
                    {{}, kDebianTools},
                    {"C:\\Flash\\tools\\esptool.exe", "", ""}},
        ResolveCase{"BoardOutsideTheTable", -1, Platform::Posix, {{}, kDebianTools}, {"", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty home leaves no core folder to search. The NodeMCU script therefore falls back to the
// tools folder, although the state holds a core's upload.py.
TEST(ResolveTools, AnUnknownHomeSkipsTheCore) {
    auto probe = ProbeOf({{}, kDebianTools, {CoreUploadPy("3.1.2")}});
    probe.home = "";
    EXPECT_EQ(ResolveTools(1, "/opt/trevanic", Platform::Posix, probe).script,
              "/opt/trevanic/tools/upload.py");
}

// Unlike ResolveCase, the paths come ready-made here, so the findings are tested apart from
// ResolveTools. findings is the exact list of messages in order, and an empty list means the board
// can run.
struct FindingsCase {
    const char* name;
    int board;
    Platform platform;
    ToolPaths tools;
    SystemState system;
    // Each message names the path it judged and how to obtain the file, with instructions for the
    // platform.
    std::vector<std::string> findings;
};

void PrintTo(const FindingsCase& c, std::ostream* os) {
    *os << c.name;
}

// Like ResolveToolsTest, the fixture only carries one row per instantiated case.
class MissingToolFindingsTest : public ::testing::TestWithParam<FindingsCase> {};

TEST_P(MissingToolFindingsTest, NamesEachFileThatStopsTheRunAndHowToGetIt) {
    const auto& c = GetParam();
    auto probe = ProbeOf(c.system);
    // Vector equality makes the order of findings part of the result: in these rows a program's
    // finding comes before the config's or the script's.
    EXPECT_EQ(MissingToolFindings(c.board, c.tools, c.platform, probe), c.findings);
}

// The tools-folder paths ResolveTools gives the Uno when nothing is found elsewhere, as in
// UnoFoundNowhereKeepsTheToolsFolder.
const ToolPaths kUnoTools{"/opt/trevanic/tools/avrdude", "/opt/trevanic/tools/avrdude.conf", ""};
// The Windows tools-folder paths without .exe; WindowsUnoWithoutTheExe shows that the findings
// judge avrdude.exe instead.
const ToolPaths kWindowsUnoTools{"C:\\Flash\\tools\\avrdude", "C:\\Flash\\tools\\avrdude.conf", ""};
// The python3 program path has no .exe, and WindowsNodeMcuNowhere expects the finding to name
// python3.exe.
const ToolPaths kWindowsNodeMcuTools{"C:\\Flash\\tools\\python3\\python3", "", "C:\\Flash\\tools\\upload.py"};

// avrdude.conf only has to exist, never be executable, and an existing avrdude that cannot run
// gets the chmod message rather than a missing one. A tools/esptool folder holding an esptool
// package counts as upload.py's helper, not as the LoRa program. pyserial is judged only where its
// place is known: a tools-folder python3 linked to /usr/bin/python3.11 is judged as Debian's
// python3, while a pyenv shim is not judged at all. A linked upload.py is checked beside its
// target in the core. On Windows, an esptool.exe that is a folder gets a short message of its own.
INSTANTIATE_TEST_SUITE_P(
    Boards, MissingToolFindingsTest,
    ::testing::Values(
        FindingsCase{"UnoReady",
                     0,
                     Platform::Posix,
                     {"/usr/bin/avrdude", "/etc/avrdude.conf", ""},
                     {{"/usr/bin/avrdude"}, {}, {"/etc/avrdude.conf"}},
                     {}},
        // avrdude.conf is read, never run: a plain file is all it must be.
        FindingsCase{"UnoConfInTheToolsFolderNeedNotBeExecutable",
                     0,
                     Platform::Posix,
                     kUnoTools,
                     {{"/opt/trevanic/tools/avrdude"}, {}, {"/opt/trevanic/tools/avrdude.conf"}},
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
                     {{}, {}, {"/opt/trevanic/tools/avrdude.conf", "/opt/trevanic/tools/avrdude"}},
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
             "install it with pipx install esptool (Debian 12 has no esptool package), or put the esptool "
             "program into the tools folder."}},
        FindingsCase{
            "LoRaEsptoolIsOnlyUploadPysFolder",
            2,
            Platform::Posix,
            {"/opt/trevanic/tools/esptool", "", ""},
            {{}, {}, {"/opt/trevanic/tools/esptool/esptool/__init__.py"}},
            {"/opt/trevanic/tools/esptool is a folder, not a program (the NodeMCU's upload.py loads esptool "
             "from it): put the ESP32's esptool program into /opt/trevanic/tools/esp32/esptool, or install "
             "it "
             "with pipx install esptool."}},
        FindingsCase{"NodeMcuReadyWithDebiansPythonAndPyserial",
                     1,
                     Platform::Posix,
                     {"/usr/bin/python3", "", "/opt/trevanic/tools/upload.py"},
                     {{"/usr/bin/python3"},
                      {},
                      {"/opt/trevanic/tools/upload.py", "/opt/trevanic/tools/esptool/esptool/__init__.py",
                       "/usr/lib/python3/dist-packages/serial/__init__.py"}},
                     {}},
        FindingsCase{
            "NodeMcuWithoutItsEsptoolFolder",
            1,
            Platform::Posix,
            {"/usr/bin/python3", "", "/opt/trevanic/tools/upload.py"},
            {{"/usr/bin/python3"},
             {},
             {"/opt/trevanic/tools/upload.py", "/usr/lib/python3/dist-packages/serial/__init__.py"},
             {"/opt/trevanic/tools/esptool"}},
            {"/opt/trevanic/tools/esptool is missing or holds no esptool package: upload.py loads esptool "
             "from there. Copy the esptool folder (esptool.py and its esptool package) from the tools "
             "folder of the ESP8266 Arduino core "
             "(~/.arduino15/packages/esp8266/hardware/esp8266/<version>/tools) beside upload.py."}},
        // A linked python3 in the tools folder is Debian's, and it has no python3-serial.
        FindingsCase{
            "NodeMcuWithoutPyserial",
            1,
            Platform::Posix,
            {"/opt/trevanic/tools/python3/python3", "", "/opt/trevanic/tools/upload.py"},
            {{"/opt/trevanic/tools/python3/python3"},
             {},
             {"/opt/trevanic/tools/upload.py", "/opt/trevanic/tools/esptool/esptool/__init__.py"},
             {},
             {{"/opt/trevanic/tools/python3/python3", "/usr/bin/python3.11"}}},
            {"pyserial is missing: upload.py needs it, and it is neither in /opt/trevanic/tools/pyserial "
             "nor installed for /usr/bin/python3. Install it with sudo apt install python3-serial."}},
        // upload.py looks beside the file its link leads to.
        FindingsCase{"NodeMcuLinkedToTheCoresUploadPy",
                     1,
                     Platform::Posix,
                     {"/usr/bin/python3", "", "/opt/trevanic/tools/upload.py"},
                     {{"/usr/bin/python3"},
                      {},
                      {"/opt/trevanic/tools/upload.py",
                       std::string(kCore) + "/3.1.2/tools/esptool/esptool/__init__.py",
                       std::string(kCore) + "/3.1.2/tools/pyserial/serial/__init__.py"},
                      {},
                      {{"/opt/trevanic/tools/upload.py", CoreUploadPy("3.1.2")}}},
                     {}},
        // Whether another Python has pyserial cannot be told without running it.
        FindingsCase{"NodeMcuOtherPythonIsNotJudged",
                     1,
                     Platform::Posix,
                     {"/home/ann/.pyenv/shims/python3", "", "/opt/trevanic/tools/upload.py"},
                     {{"/home/ann/.pyenv/shims/python3"},
                      {},
                      {"/opt/trevanic/tools/upload.py", "/opt/trevanic/tools/esptool/esptool/__init__.py"}},
                     {}},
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
            {{"C:\\Flash\\tools\\avrdude"}, {}, {"C:\\Flash\\tools\\avrdude.conf"}},
            {"C:\\Flash\\tools\\avrdude.exe is missing: put avrdude.exe (from the Arduino IDE or the "
             "avrdude releases) into the tools folder C:\\Flash\\tools."}},
        FindingsCase{
            "WindowsNodeMcuNowhere",
            1,
            Platform::Windows,
            kWindowsNodeMcuTools,
            {{}, {}},
            {"C:\\Flash\\tools\\python3\\python3.exe is missing: unpack a Python 3 for Windows (the "
             "embeddable "
             "package from python.org will do) into C:\\Flash\\tools\\python3 and rename its python.exe to "
             "python3.exe.",
             "C:\\Flash\\tools\\upload.py is missing: copy upload.py and the esptool and pyserial folders "
             "beside "
             "it from the tools folder of the ESP8266 Arduino core "
             "(%LOCALAPPDATA%\\Arduino15\\packages\\esp8266\\hardware\\esp8266\\<version>\\tools) into the "
             "tools folder "
             "C:\\Flash\\tools."}},
        // What a new user meets who copies upload.py alone.
        FindingsCase{
            "WindowsNodeMcuWithoutEsptoolAndPyserial",
            1,
            Platform::Windows,
            kWindowsNodeMcuTools,
            {{"C:\\Flash\\tools\\python3\\python3.exe"}, {}, {"C:\\Flash\\tools\\upload.py"}},
            {"C:\\Flash\\tools\\esptool is missing or holds no esptool package: upload.py loads esptool "
             "from there. Copy the esptool folder (esptool.py and its esptool package) from the tools folder "
             "of the ESP8266 Arduino core "
             "(%LOCALAPPDATA%\\Arduino15\\packages\\esp8266\\hardware\\esp8266\\<version>\\tools) beside "
             "upload.py.",
             "C:\\Flash\\tools\\pyserial is missing: upload.py needs pyserial. Copy the pyserial folder "
             "from the tools folder of the ESP8266 Arduino core "
             "(%LOCALAPPDATA%\\Arduino15\\packages\\esp8266\\hardware\\esp8266\\<version>\\tools) beside "
             "upload.py."}},
        FindingsCase{"WindowsNodeMcuWithPyserialInItsPython",
                     1,
                     Platform::Windows,
                     kWindowsNodeMcuTools,
                     {{"C:\\Flash\\tools\\python3\\python3.exe"},
                      {},
                      {"C:\\Flash\\tools\\upload.py", "C:\\Flash\\tools\\esptool\\esptool\\__init__.py",
                       "C:\\Flash\\tools\\python3\\Lib\\site-packages\\serial\\__init__.py"}},
                     {}},
        FindingsCase{"WindowsEsptoolExeIsAFolder",
                     2,
                     Platform::Windows,
                     {"C:\\Flash\\tools\\esptool.exe", "", ""},
                     {{}, {}, {}, {"C:\\Flash\\tools\\esptool.exe"}},
                     {"C:\\Flash\\tools\\esptool.exe is a folder, not a program."}},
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
