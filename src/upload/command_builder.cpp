// SPDX-License-Identifier: MIT
#include "upload/command_builder.h"

#include <initializer_list>
#include <string_view>

namespace trevanic {

namespace {

// Joins a folder and names with the platform's separator, without looking for a separator already
// at the folder's end. For example, C:\app with tools and avrdude gives C:\app\tools\avrdude on
// Windows.
class PathJoiner {
public:
    explicit PathJoiner(Platform platform) : separator_(platform == Platform::Windows ? '\\' : '/') {}

    std::string operator()(std::string_view folder, std::initializer_list<std::string_view> names) const {
        std::string path(folder);
        for (const auto name : names) {
            path += separator_;
            path += name;
        }
        return path;
    }

private:
    char separator_;
};

// A plain piece is written as it is unless it holds a space, tab, newline or double quote.
ArgumentPiece Plain(std::string text) {
    return {std::move(text), false};
}
// A quoted piece always stands in double quotes on the Windows line.
ArgumentPiece Quoted(std::string text) {
    return {std::move(text), true};
}

// Each word becomes an argument of its own with one plain piece.
void AddWords(std::vector<Argument>& arguments, std::initializer_list<std::string_view> words) {
    for (const auto word : words)
        arguments.push_back({Plain(std::string(word))});
}

// operation: "w" writes the file into the flash, "v" reads the flash back and compares.
Command AvrdudeCommand(const UploadRequest& request, const ToolPaths& tools, const PathJoiner& path,
                       std::string_view operation) {
    std::vector<Argument> arguments;
    // Each push_back is one argument; pieces in the same braces are joined into that argument.
    arguments.push_back({Quoted(tools.program)});
    arguments.push_back({Plain("-C"), Quoted(tools.config)});
    AddWords(arguments, {"-v", "-V", "-patmega328p", "-carduino"});
    arguments.push_back({Plain("-P"), Plain(request.port)});
    AddWords(arguments, {"-b115200", "-D"});
    // One argument made of a prefix, the quoted firmware path and :i, so a path with spaces stays
    // one argument.
    arguments.push_back({Plain("-Uflash:" + std::string(operation) + ":"),
                         Quoted(path(request.folder, {request.fileName})), Plain(":i")});
    return Command(std::move(arguments));
}

Command UploadPyCommand(const UploadRequest& request, const ToolPaths& tools, const PathJoiner& path) {
    std::vector<Argument> arguments;
    arguments.push_back({Quoted(tools.program)});
    // -I goes to the interpreter, before the script path.
    AddWords(arguments, {"-I"});
    arguments.push_back({Quoted(tools.script)});
    AddWords(arguments, {"--chip", "esp8266", "--port"});
    arguments.push_back({Plain(request.port)});
    AddWords(arguments, {"--baud", "115200", "--before", "default_reset", "--after", "hard_reset",
                         "write_flash", "0x0"});
    arguments.push_back({Quoted(path(request.folder, {request.fileName}))});
    return Command(std::move(arguments));
}

Command EsptoolCommand(const UploadRequest& request, const ToolPaths& tools, const PathJoiner& path) {
    std::vector<Argument> arguments;
    arguments.push_back({Quoted(tools.program)});
    AddWords(arguments, {"--chip", "esp32", "--port"});
    arguments.push_back({Plain(request.port)});
    AddWords(arguments,
             {"--baud", "921600", "--before", "default_reset", "--after", "hard_reset", "write_flash", "-z",
              "--flash_mode", "dio", "--flash_freq", "80m", "--flash_size", "4MB"});
    // The request's start address stands as a plain word before the firmware path.
    arguments.push_back({Plain(request.startAddress)});
    arguments.push_back({Quoted(path(request.folder, {request.fileName}))});
    return Command(std::move(arguments));
}

} // namespace

// Index 0 fills the tool and configuration paths, index 1 the interpreter and script, and index 2
// only the tool, with .exe added on Windows alone. Any other index gives empty paths.
ToolPaths ToolsFolderPaths(int boardIndex, const std::string& applicationFolder, Platform platform) {
    const PathJoiner path(platform);
    switch (boardIndex) {
    case 0:
        return {path(applicationFolder, {"tools", "avrdude"}),
                path(applicationFolder, {"tools", "avrdude.conf"}),
                {}};
    case 1:
        return {path(applicationFolder, {"tools", "python3", "python3"}),
                {},
                path(applicationFolder, {"tools", "upload.py"})};
    case 2:
        return {path(applicationFolder, {"tools", platform == Platform::Windows ? "esptool.exe" : "esptool"}),
                {},
                {}};
    default:
        return {};
    }
}

Command BuildCommand(const UploadRequest& request, Platform platform, const ToolPaths& tools) {
    const PathJoiner path(platform);
    // The same board indexes as the board table; any other index gives an empty Command.
    switch (request.boardIndex) {
    case 0:
        return AvrdudeCommand(request, tools, path, "w");
    case 1:
        return UploadPyCommand(request, tools, path);
    case 2:
        return EsptoolCommand(request, tools, path);
    default:
        return {};
    }
}

std::string FirmwarePath(const UploadRequest& request, Platform platform) {
    return PathJoiner(platform)(request.folder, {request.fileName});
}

Command BuildVerifyCommand(const UploadRequest& request, Platform platform, const ToolPaths& tools) {
    // Only board 0 gets a verify command; every other index gets an empty Command.
    if (request.boardIndex != 0)
        return {};
    // The same arguments as the write, with operation v in place of w.
    return AvrdudeCommand(request, tools, PathJoiner(platform), "v");
}

} // namespace trevanic
