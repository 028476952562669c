// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"
#include "upload/tool_paths.h"

#include <optional>
#include <string>
#include <vector>

namespace trevanic {

// What the search for the tools may ask the system. Paths are the platform's own.
class ToolProbe {
public:
    virtual ~ToolProbe() = default;
    virtual bool IsFile(const std::string& path) = 0;
    virtual bool IsExecutable(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    // The path with every link followed; the path itself where that cannot be told.
    virtual std::string RealPath(const std::string& path) = 0;
    // The full path of a program found on the PATH.
    virtual std::optional<std::string> FindOnPath(const std::string& name) = 0;
    // Empty when unknown.
    virtual std::string HomeFolder() = 0;
    // The names inside a folder; none for a folder that does not exist.
    virtual std::vector<std::string> ListFolder(const std::string& path) = 0;
};

// Where the ESP8266 Arduino core keeps its versions, below the user's home folder.
inline constexpr std::string_view kEsp8266CoreFolder = ".arduino15/packages/esp8266/hardware/esp8266";

// Where the ESP32's esptool program goes on Linux when tools/esptool is the folder of esptool that
// upload.py loads for the NodeMCU, so one tools folder serves both boards.
inline constexpr std::string_view kEsp32ToolsSubfolder = "esp32";

// The files a board's command uses. Each comes from the tools folder (exactly the board table's
// paths) when it is there. On Windows that is the only place. On Linux a file missing there is
// taken from the system: avrdude on the PATH and /etc/avrdude.conf, python3 on the PATH, upload.py
// from the newest ESP8266 core under the home folder, esptool or esptool.py on the PATH; the ESP32's
// esptool is also looked for as tools/esp32/esptool. A file found nowhere keeps its tools folder
// path, so the command and the findings name it.
ToolPaths ResolveTools(int boardIndex, const std::string& applicationFolder, Platform platform,
                       ToolProbe& probe);

// One sentence for each file of the resolved set that is missing or cannot be run, and for the
// NodeMCU what upload.py loads from beside itself (its esptool folder, pyserial): the file and how
// to get it on this platform. Empty when the command can start.
std::vector<std::string> MissingToolFindings(int boardIndex, const ToolPaths& tools, Platform platform,
                                             ToolProbe& probe);

} // namespace trevanic
