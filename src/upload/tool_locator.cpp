// SPDX-License-Identifier: MIT
#include "upload/tool_locator.h"

#include "upload/command_builder.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

namespace trevanic {

namespace {

// Returns everything before the last '/' without the '/' itself, or an empty string when there is
// none. For example, "/opt/t/esptool" gives "/opt/t", and "esptool" gives "".
std::string FolderOfPosixPath(const std::string& path) {
    const std::size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// This is the Linux fallback for the tools folder's avrdude.conf, and LinuxMissingSentence names
// it when both are missing.
constexpr std::string_view kSystemAvrdudeConf = "/etc/avrdude.conf";
// Where Debian's python3-serial puts pyserial for its python3.
constexpr std::string_view kDebianPython = "/usr/bin/python3";
// This is looked at only when python3's real path starts with kDebianPython. A pyserial installed
// any other way cannot be seen without running Python.
constexpr std::string_view kDebianPyserial = "/usr/lib/python3/dist-packages/serial/__init__.py";

// Where the Arduino IDE keeps the ESP8266 core's tools folder, whose upload.py, esptool and pyserial
// the NodeMCU needs.
std::string CoreToolsFolder(Platform platform) {
    // Returns a phrase for findings sentences, not a path that is probed. The "<version>" stays in
    // the text as written.
    return platform == Platform::Windows
               ? "the tools folder of the ESP8266 Arduino core "
                 "(%LOCALAPPDATA%\\Arduino15\\packages\\esp8266\\hardware\\esp8266\\<version>\\tools)"
               : "the tools folder of the ESP8266 Arduino core "
                 "(~/.arduino15/packages/esp8266/hardware/esp8266/<version>/tools)";
}

// Picks which missing sentence a needed file gets. Board 0 uses Avrdude and AvrdudeConf, board 1
// uses Python and UploadPy, and board 2 uses Esptool.
enum class ToolFile { Avrdude, AvrdudeConf, Python, UploadPy, Esptool };

// One file a board's command needs; a program must also be runnable.
struct NeededFile {
    ToolFile file;
    std::string path;
    // A program is checked with IsExecutable, after ProgramFile adds ".exe" on Windows. Any other
    // file only has to exist.
    bool isProgram;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the index one past the digit run that starts at `from`, or `from` itself when no digit
// is there.
std::size_t DigitRunEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && IsDigit(text[from]))
        ++from;
    return from;
}

// Callers pass only non-empty digit runs, so from_chars has at least one digit to parse. The value
// stays 0 if it parses nothing.
unsigned long long Number(std::string_view digits) {
    unsigned long long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Digit runs compare by value and everything else by character, so 3.1.10 comes after 3.1.9.
bool IsOlderVersion(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::size_t endA = DigitRunEnd(a, i);
            const std::size_t endB = DigitRunEnd(b, j);
            const auto x = Number(a.substr(i, endA - i));
            const auto y = Number(b.substr(j, endB - j));
            // Runs of equal value, such as "01" and "1", do not decide the order. Comparison goes
            // on after both runs.
            if (x != y)
                return x < y;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // When one side is used up, the side with less text left over is older. "3.1.0" is older than
    // "3.1.0-rc1", and identical strings give false both ways.
    return a.size() - i < b.size() - j;
}

// upload.py of the newest ESP8266 core version that has one.
std::optional<std::string> NewestCoreUploadPy(ToolProbe& probe) {
    // Without a home folder there is no core to look in. The caller then keeps the tools folder
    // path.
    const std::string home = probe.HomeFolder();
    if (home.empty())
        return std::nullopt;
    const std::string versions = home + "/" + std::string(kEsp8266CoreFolder);
    std::optional<std::string> newest;
    std::string newestVersion;
    // A version folder without tools/upload.py is skipped. With 3.0.2 and 3.1.2 both complete, the
    // result is 3.1.2's script, whatever order ListFolder gives.
    for (const std::string& version : probe.ListFolder(versions)) {
        std::string script = versions + "/" + version + "/tools/upload.py";
        if (probe.IsFile(script) && (!newest || IsOlderVersion(newestVersion, version))) {
            newest = std::move(script);
            newestVersion = version;
        }
    }
    return newest;
}

std::optional<std::string> SystemAvrdudeConf(ToolProbe& probe) {
    const std::string conf(kSystemAvrdudeConf);
    return probe.IsFile(conf) ? std::optional(conf) : std::nullopt;
}

std::optional<std::string> SystemEsptool(ToolProbe& probe) {
    // The plain "esptool" name is tried first. "esptool.py" is looked up only when it is absent.
    if (auto esptool = probe.FindOnPath("esptool"))
        return esptool;
    return probe.FindOnPath("esptool.py"); // the name older pip packages install
}

// The tools folder's file when it is there, else what the system search finds.
template <typename Search>
std::string ToolsFolderOr(ToolProbe& probe, std::string toolsFile, Search&& search) {
    // The search runs only when the tools folder lacks the file. When the search finds nothing
    // too, the tools folder path is returned, so the command and the findings still name it.
    if (probe.IsFile(toolsFile))
        return toolsFile;
    return search().value_or(std::move(toolsFile));
}

// The ESP32's esptool in the tools folder: tools/esptool when that is a file, else tools/esp32/esptool,
// since tools/esptool may be the folder that upload.py loads esptool from.
std::optional<std::string> ToolsFolderEsptool(ToolProbe& probe, const std::string& toolsEsptool) {
    // tools/esptool that exists only as a folder fails IsFile, so the esp32 subfolder is tried
    // next.
    if (probe.IsFile(toolsEsptool))
        return toolsEsptool;
    const std::string inSubfolder =
        FolderOfPosixPath(toolsEsptool) + "/" + std::string(kEsp32ToolsSubfolder) + "/esptool";
    if (probe.IsFile(inSubfolder))
        return inSubfolder;
    return std::nullopt;
}

// Board indexes outside 0 to 2 need nothing, so they produce no findings. Board 2's command needs
// only its program.
std::vector<NeededFile> NeededFiles(int boardIndex, const ToolPaths& tools) {
    switch (boardIndex) {
    case 0:
        return {{ToolFile::Avrdude, tools.program, true}, {ToolFile::AvrdudeConf, tools.config, false}};
    case 1:
        return {{ToolFile::Python, tools.program, true}, {ToolFile::UploadPy, tools.script, false}};
    case 2:
        return {{ToolFile::Esptool, tools.program, true}};
    default:
        return {};
    }
}

// Windows starts a program named without an extension from its .exe file.
std::string ProgramFile(const std::string& path, Platform platform) {
    // POSIX paths are probed exactly as given.
    if (platform != Platform::Windows)
        return path;
    // When there is no backslash, npos + 1 wraps to 0 and the whole path is the name.
    // "C:\tools\avrdude" gives "C:\tools\avrdude.exe", while "C:\tools\python3.exe" and
    // "C:\a.b\esptool.exe" stay as they are. A dot in a folder name does not count.
    const std::size_t nameStart = path.find_last_of('\\') + 1;
    return path.find('.', nameStart) == std::string::npos ? path + ".exe" : path;
}

std::string FolderOf(const std::string& path, Platform platform) {
    // Returns an empty string when the path has no separator for the platform.
    const std::size_t separator = path.find_last_of(platform == Platform::Windows ? '\\' : '/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// Reached for a file that is neither there nor a folder. Its path is what ResolveTools left, which
// is the tools folder path when the system search also failed.
std::string LinuxMissingSentence(ToolFile file, const std::string& path) {
    switch (file) {
    case ToolFile::Avrdude:
        return path + " is missing and avrdude is not on the PATH: install it with sudo apt install avrdude.";
    case ToolFile::AvrdudeConf:
        return path + " is missing and so is " + std::string(kSystemAvrdudeConf) +
               ": it comes with avrdude (sudo apt install avrdude).";
    case ToolFile::Python:
        return path + " is missing and python3 is not on the PATH: install it with sudo apt install python3.";
    case ToolFile::UploadPy:
        return path + " is missing and no ESP8266 Arduino core is in ~/" + std::string(kEsp8266CoreFolder) +
               ": install \"esp8266\" in the Arduino IDE's Boards Manager.";
    case ToolFile::Esptool:
        return path + " is missing and neither esptool nor esptool.py is on the PATH: install it with "
                      "pipx install esptool (Debian 12 has no esptool package), or put the esptool "
                      "program into the tools folder.";
    }
    // Reached only for a value outside the enum.
    return {};
}

std::string WindowsMissingSentence(ToolFile file, const std::string& path) {
    // This is the folder the user is told to put the file into, so the advice matches the path
    // being checked.
    const std::string folder = FolderOf(path, Platform::Windows);
    switch (file) {
    case ToolFile::Avrdude:
        return path +
               " is missing: put avrdude.exe (from the Arduino IDE or the avrdude releases) into the "
               "tools folder " +
               folder + ".";
    case ToolFile::AvrdudeConf:
        return path + " is missing: put the avrdude.conf that comes with avrdude.exe into the tools folder " +
               folder + ".";
    case ToolFile::Python:
        return path +
               " is missing: unpack a Python 3 for Windows (the embeddable package from python.org "
               "will do) into " +
               folder + " and rename its python.exe to python3.exe.";
    case ToolFile::UploadPy:
        return path + " is missing: copy upload.py and the esptool and pyserial folders beside it from " +
               CoreToolsFolder(Platform::Windows) + " into the tools folder " + folder + ".";
    case ToolFile::Esptool:
        return path +
               " is missing: put esptool.exe from the esptool release for Windows "
               "(github.com/espressif/esptool/releases) into the tools folder " +
               folder + ".";
    }
    return {};
}

std::string FolderSentence(ToolFile file, const std::string& path, Platform platform) {
    // Reached only for a program path that is a folder. On POSIX, tools/esptool may be upload.py's
    // esptool package folder, so the advice points at tools/esp32/esptool, which ResolveTools also
    // tries.
    std::string sentence = path + " is a folder, not a program";
    if (file == ToolFile::Esptool && platform == Platform::Posix)
        return sentence +
               " (the NodeMCU's upload.py loads esptool from it): put the ESP32's esptool "
               "program into " +
               FolderOfPosixPath(path) + "/" + std::string(kEsp32ToolsSubfolder) +
               "/esptool, or install it with pipx install esptool.";
    return sentence + ".";
}

// Reached when the path is a file that failed IsExecutable.
std::string NotExecutableSentence(const std::string& path, Platform platform) {
    if (platform == Platform::Windows)
        return path + " is there but is not a program Windows can run.";
    return path + " is there but is not executable: chmod +x makes it so.";
}

// upload.py puts the esptool and pyserial folders beside itself (beside the file a link leads to)
// first on Python's module path; pyserial may also come with the Python.
void AddUploadPyHelperFindings(const ToolPaths& tools, Platform platform, ToolProbe& probe,
                               std::vector<std::string>& findings) {
    // Paths are built with the platform's own separator because the probe takes the platform's
    // paths.
    const char separator = platform == Platform::Windows ? '\\' : '/';
    // Following links means a linked upload.py is checked against the folders beside the real
    // script.
    const std::string folder = FolderOf(probe.RealPath(tools.script), platform);
    const auto inFolder = [&](std::initializer_list<std::string_view> names) {
        std::string path = folder;
        for (const auto name : names)
            (path += separator) += name;
        return path;
    };
    // The esptool folder only counts when it holds the package itself, checked through its
    // __init__.py.
    if (!probe.IsFile(inFolder({"esptool", "esptool", "__init__.py"}))) {
        findings.push_back(
            inFolder({"esptool"}) +
            " is missing or holds no esptool package: upload.py loads esptool from there. Copy the "
            "esptool folder (esptool.py and its esptool package) from " +
            CoreToolsFolder(platform) + " beside upload.py.");
    }
    // pyserial beside upload.py is enough, and no Python-side check follows.
    if (probe.IsFile(inFolder({"pyserial", "serial", "__init__.py"})))
        return;
    if (platform == Platform::Windows) {
        // A Windows Python keeps pyserial in Lib\site-packages beside its python3.exe. ProgramFile
        // supplies the ".exe" so FolderOf cuts at the right place.
        const std::string pythonFolder = FolderOf(ProgramFile(tools.program, platform), platform);
        if (!probe.IsFile(pythonFolder + "\\Lib\\site-packages\\serial\\__init__.py"))
            findings.push_back(inFolder({"pyserial"}) +
                               " is missing: upload.py needs pyserial. Copy the pyserial folder from " +
                               CoreToolsFolder(platform) + " beside upload.py.");
        return;
    }
    // Only Debian's own python3 can be told to have pyserial without running it.
    if (probe.RealPath(tools.program).starts_with(kDebianPython) &&
        !probe.IsFile(std::string(kDebianPyserial)))
        findings.push_back("pyserial is missing: upload.py needs it, and it is neither in " +
                           inFolder({"pyserial"}) + " nor installed for " + std::string(kDebianPython) +
                           ". Install it with sudo apt install python3-serial.");
}

} // namespace

// Starts from the board table's tools folder paths. On Windows these are returned unchanged, and
// no system search is made.
ToolPaths ResolveTools(int boardIndex, const std::string& applicationFolder, Platform platform,
                       ToolProbe& probe) {
    ToolPaths tools = ToolsFolderPaths(boardIndex, applicationFolder, platform);
    if (platform == Platform::Windows)
        return tools;
    switch (boardIndex) {
    case 0:
        tools.program = ToolsFolderOr(probe, tools.program, [&] { return probe.FindOnPath("avrdude"); });
        tools.config = ToolsFolderOr(probe, tools.config, [&] { return SystemAvrdudeConf(probe); });
        break;
    case 1:
        tools.program = ToolsFolderOr(probe, tools.program, [&] { return probe.FindOnPath("python3"); });
        tools.script = ToolsFolderOr(probe, tools.script, [&] { return NewestCoreUploadPy(probe); });
        break;
    case 2:
        // Board 2 cannot use ToolsFolderOr because the tools folder has two candidate places. When
        // nothing is found, the program keeps the tools folder path.
        if (auto inToolsFolder = ToolsFolderEsptool(probe, tools.program))
            tools.program = std::move(*inToolsFolder);
        else if (auto onSystem = SystemEsptool(probe))
            tools.program = std::move(*onSystem);
        break;
    default:
        break;
    }
    return tools;
}

std::vector<std::string> MissingToolFindings(int boardIndex, const ToolPaths& tools, Platform platform,
                                             ToolProbe& probe) {
    std::vector<std::string> findings;
    for (const NeededFile& needed : NeededFiles(boardIndex, tools)) {
        // Programs are probed under the name Windows would start, so the findings also show the
        // ".exe" path.
        const std::string file = needed.isProgram ? ProgramFile(needed.path, platform) : needed.path;
        if (needed.isProgram ? probe.IsExecutable(file) : probe.IsFile(file))
            continue;
        // The folder check comes first. A non-program that is a file has already passed, so the
        // not-executable sentence is only reached by programs.
        if (needed.isProgram && probe.IsFolder(file))
            findings.push_back(FolderSentence(needed.file, file, platform));
        else if (probe.IsFile(file))
            findings.push_back(NotExecutableSentence(file, platform));
        else if (platform == Platform::Windows)
            findings.push_back(WindowsMissingSentence(needed.file, file));
        else
            findings.push_back(LinuxMissingSentence(needed.file, file));
    }
    // The helper checks need an existing upload.py to look beside. A missing upload.py yields just
    // its own finding.
    if (boardIndex == 1 && probe.IsFile(tools.script))
        AddUploadPyHelperFindings(tools, platform, probe, findings);
    return findings;
}

} // namespace trevanic
