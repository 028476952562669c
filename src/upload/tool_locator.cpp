// SPDX-License-Identifier: MIT
#include "upload/tool_locator.h"

#include "upload/command_builder.h"

#include <charconv>
#include <string_view>

namespace trevanic {

namespace {

constexpr std::string_view kSystemAvrdudeConf = "/etc/avrdude.conf";

enum class ToolFile { Avrdude, AvrdudeConf, Python, UploadPy, Esptool };

// One file a board's command needs; a program must also be runnable.
struct NeededFile {
    ToolFile file;
    std::string path;
    bool isProgram;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t DigitRunEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && IsDigit(text[from]))
        ++from;
    return from;
}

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
    return a.size() - i < b.size() - j;
}

// upload.py of the newest ESP8266 core version that has one.
std::optional<std::string> NewestCoreUploadPy(ToolProbe& probe) {
    const std::string home = probe.HomeFolder();
    if (home.empty())
        return std::nullopt;
    const std::string versions = home + "/" + std::string(kEsp8266CoreFolder);
    std::optional<std::string> newest;
    std::string newestVersion;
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
    if (auto esptool = probe.FindOnPath("esptool"))
        return esptool;
    return probe.FindOnPath("esptool.py"); // the name older pip packages install
}

// The tools folder's file when it is there, else what the system search finds.
template <typename Search>
std::string ToolsFolderOr(ToolProbe& probe, std::string toolsFile, Search&& search) {
    if (probe.IsFile(toolsFile))
        return toolsFile;
    return search().value_or(std::move(toolsFile));
}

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
    if (platform != Platform::Windows)
        return path;
    const std::size_t nameStart = path.find_last_of('\\') + 1;
    return path.find('.', nameStart) == std::string::npos ? path + ".exe" : path;
}

std::string FolderOf(const std::string& path, Platform platform) {
    const std::size_t separator = path.find_last_of(platform == Platform::Windows ? '\\' : '/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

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
                      "pipx install esptool (Debian 12 has no esptool package).";
    }
    return {};
}

std::string WindowsMissingSentence(ToolFile file, const std::string& path) {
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
        return path + " is missing: put a Python 3 for Windows into " + folder +
               " and rename its python.exe to python3.exe.";
    case ToolFile::UploadPy:
        return path +
               " is missing: put upload.py and its esptool and pyserial folders from the ESP8266 "
               "Arduino core into the tools folder " +
               folder + ".";
    case ToolFile::Esptool:
        return path + " is missing: put esptool.exe (esptool for Windows) into the tools folder " + folder +
               ".";
    }
    return {};
}

std::string NotExecutableSentence(const std::string& path, Platform platform) {
    if (platform == Platform::Windows)
        return path + " is there but is not a program Windows can run.";
    return path + " is there but is not executable: chmod +x makes it so.";
}

} // namespace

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
        tools.program = ToolsFolderOr(probe, tools.program, [&] { return SystemEsptool(probe); });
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
        const std::string file = needed.isProgram ? ProgramFile(needed.path, platform) : needed.path;
        if (needed.isProgram ? probe.IsExecutable(file) : probe.IsFile(file))
            continue;
        if (probe.IsFile(file))
            findings.push_back(NotExecutableSentence(file, platform));
        else if (platform == Platform::Windows)
            findings.push_back(WindowsMissingSentence(needed.file, file));
        else
            findings.push_back(LinuxMissingSentence(needed.file, file));
    }
    return findings;
}

} // namespace trevanic
