// SPDX-License-Identifier: MIT
#pragma once

#include "upload/finding.h"
#include "upload/intel_hex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// Findings inform; the window never lets them block the run.

// Read: the bytes are the file's. The others say why nothing was read: only a regular file that
// fits the largest board's flash is.
enum class FileState { Missing, Unreadable, Read, Folder, Pipe, Device, Socket, Special, TooLarge };

struct FirmwareImage {
    FileState state = FileState::Missing;
    std::string bytes;
};

// The Uno's bootloader takes the top 512 bytes of the ATmega328P's 32 KiB of flash.
inline constexpr std::uint32_t kAtmega328pApplicationBytes = 0x7E00;

// The most flash any of the boards has: the ESP32's 4 MB. A file beyond it fits none of them.
inline constexpr std::uint64_t kLargestFlashBytes = 4 * 1024 * 1024;

// Plain sentences, each naming the file and what is wrong, in the order found; empty when fine.
// A file that cannot be written (not read, empty) and, for the Uno/Nano, one that is not Intel HEX
// or does not fit is blocking; what is said about an ESP image is advice.
// Board 0 wants Intel HEX that fits the application area; boards 1 and 2 want an ESP image (0xE9
// first, or at 0x1000 in a merged image), also as Intel HEX, which esptool turns into the image it
// writes from the command's address on; board 2 also wants an address that suits the image: an
// ESP-IDF application (known by its description) not at 0x0 or 0x1000, a merged image at 0x0.
// What the checks tell the run's verdict: a file the board cannot end up holding, and one that
// holds nothing, whatever the tool says of them.
struct FirmwareFacts {
    bool beyondApplicationArea = false; // Uno/Nano: data past 0x7DFF, where the bootloader refuses writes
    bool empty = false;
};
FirmwareFacts FactsOf(int boardIndex, const FirmwareImage& image);

std::vector<Finding> CheckFirmware(int boardIndex, std::string_view startAddress, std::string_view fileName,
                                   const FirmwareImage& image);

} // namespace trevanic
