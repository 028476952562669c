// SPDX-License-Identifier: MIT
#pragma once

#include "upload/firmware_checks.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

// What a path names, as the system tells it.
enum class FileKind { Missing, Unreadable, Regular, Folder, Pipe, Device, Socket, Other };

struct FileLook {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0; // bytes, for a regular file
};

// The system's half of reading a firmware file for the checks; ReadFirmwareFile holds the rule.
class FirmwareFileAccess {
public:
    virtual ~FirmwareFileAccess() = default;
    // What the path names, learnt without opening it: opening a FIFO waits for a writer and
    // opening a serial port resets the board behind it.
    virtual FileLook LookAt() = 0;
    // Opens the path without waiting and tells what was opened, which may differ from what
    // LookAt saw if the path was replaced in between.
    virtual FileLook Open() = 0;
    // The opened file's bytes from its start: at most `most`; nullopt when reading fails.
    virtual std::optional<std::string> Read(std::size_t most) = 0;
};

// Only a regular file is read, and no more of it than one byte beyond the largest flash, so
// that a FIFO, a device or a huge file costs neither waiting nor memory.
FirmwareImage ReadFirmwareFile(FirmwareFileAccess& file);

// What a Windows path names when it is a device rather than a file ("COM3", "NUL", "\\.\pipe\x",
// "\\.\PhysicalDrive0"): Pipe or Device; Regular for a path that may be an ordinary file. Such
// names are judged before anything is opened, since opening a pipe connects to its server.
FileKind WindowsDeviceKind(std::string_view path);

} // namespace trevanic
