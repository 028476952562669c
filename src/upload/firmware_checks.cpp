// SPDX-License-Identifier: MIT
#include "upload/firmware_checks.h"

#include "upload/hex_text.h"
#include "upload/intel_hex.h"
#include "upload/start_address.h"

#include <optional>

namespace trevanic {

namespace {

constexpr char kEspImageMagic = '\xE9';
// EspKindOf looks for a merged image's start byte at this index, and EspImageOf passes this value
// plus one to IntelHexBytesFrom.
constexpr std::size_t kMergedImageBootloaderOffset = 0x1000;
// ESP-IDF puts its application description right after the image header and the first segment
// header; its first word marks an application, which a bootloader never carries.
constexpr std::size_t kAppDescriptionOffset = 0x20;
constexpr std::string_view kAppDescriptionMagic = "\x32\x54\xCD\xAB"; // 0xABCD5432, little-endian
// PlacementFinding reports an application image bound for 0 or for this address. It names
// kEspApplicationAddress as the place where applications go.
constexpr std::uint32_t kEspBootloaderAddress = 0x1000;
constexpr std::uint32_t kEspApplicationAddress = 0x10000;

// Application: an ESP-IDF application image. Image: starts like an image but says no more (a
// bootloader, an ESP8266 program, or a merged image built from 0x1000). Merged: the bootloader
// lies at 0x1000 inside the file, so the file starts at flash address 0.
enum class EspImageKind { None, Application, Image, Merged };

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "\"" + std::string(...).
std::string Quoted(std::string_view fileName) {
    // The reserve covers the name plus its two quotes.
    std::string quoted;
    quoted.reserve(fileName.size() + 2);
    quoted += '"';
    quoted += fileName;
    quoted += '"';
    return quoted;
}

std::string HexAddress(std::uint32_t address) {
    return "0x" + HexDigits(address, 4);
}

// Gives one sentence for each state in which the file was not read. A file that was read but holds
// no bytes counts as empty. Nothing is returned only for a read file with content.
std::optional<std::string> FileStateFinding(std::string_view fileName, const FirmwareImage& image) {
    const std::string file = "The file " + Quoted(fileName);
    switch (image.state) {
    case FileState::Missing:
        return file + " does not exist.";
    case FileState::Unreadable:
        return file + " cannot be read.";
    case FileState::Folder:
        return file + " is a folder, not a firmware file.";
    case FileState::Pipe:
        return file + " is a pipe, not a firmware file; it was not read.";
    case FileState::Device:
        return file + " is a device, not a firmware file; it was not read.";
    case FileState::Socket:
        return file + " is a socket, not a firmware file; it was not read.";
    case FileState::Special:
        return file + " is not a regular file; it was not read.";
    case FileState::TooLarge:
        return file + " is larger than " + std::to_string(kLargestFlashBytes) +
               " bytes, more than the largest flash of the boards (the ESP32's 4 MB) can take.";
    case FileState::Read:
        break;
    }
    if (image.bytes.empty())
        return "The file " + Quoted(fileName) + " is empty.";
    return std::nullopt;
}

void CheckHexImage(std::string_view fileName, const std::string& bytes, std::vector<Finding>& findings) {
    const HexSummary hex = ReadIntelHex(bytes);
    if (!hex.valid) {
        const std::string where = hex.errorLine > 0 ? "line " + std::to_string(hex.errorLine) + ": " : "";
        findings.push_back(
            {FindingKind::FileNotForBoard,
             "The file " + Quoted(fileName) + " is not valid Intel HEX: " + where + hex.error + "."});
        return;
    }
    if (hex.endAddress > kAtmega328pApplicationBytes)
        findings.push_back({FindingKind::FileNotForBoard,
                            "The file " + Quoted(fileName) + " holds " + std::to_string(hex.dataBytes) +
                                " bytes ending at address " + HexAddress(hex.endAddress) + ", but only " +
                                std::to_string(kAtmega328pApplicationBytes) +
                                " bytes fit in the ATmega328P application area (0x0000-0x7DFF)."});
}

// A start byte at 0 makes the file an image, and the application marker at kAppDescriptionOffset
// then sets Application or Image. If the first byte is not that start byte, a start byte at 0x1000
// makes it Merged. The size test makes sure index 0x1000 exists.
EspImageKind EspKindOf(std::string_view bytes) {
    if (bytes.empty())
        return EspImageKind::None;
    if (bytes.front() == kEspImageMagic)
        return bytes.substr(kAppDescriptionOffset).starts_with(kAppDescriptionMagic)
                   ? EspImageKind::Application
                   : EspImageKind::Image;
    if (bytes.size() > kMergedImageBootloaderOffset && bytes[kMergedImageBootloaderOffset] == kEspImageMagic)
        return EspImageKind::Merged;
    return EspImageKind::None;
}

// What esptool writes: an Intel HEX file becomes the binary image from the command's address on;
// anything else is written as it is.
std::string EspImageOf(const std::string& bytes, std::uint32_t address) {
    // Text starting with ':' is read as Intel HEX from the command's address on. An empty result
    // is kept only if the file is valid HEX; otherwise the raw bytes are checked as they are.
    if (bytes.starts_with(':')) {
        std::string fromHex = IntelHexBytesFrom(bytes, address, kMergedImageBootloaderOffset + 1);
        if (!fromHex.empty() || ReadIntelHex(bytes).valid)
            return fromHex;
    }
    return bytes;
}

std::optional<std::string> PlacementFinding(std::string_view fileName, EspImageKind kind,
                                            std::string_view typed, std::uint32_t address) {
    const std::string file = "The file " + Quoted(fileName);
    const std::string at = "it is to be written at \"" + std::string(typed) + "\"";
    // The address is quoted as it was typed. Only Application and Merged images give placement
    // advice, because an Image does not say where it belongs.
    if (kind == EspImageKind::Application && (address == 0 || address == kEspBootloaderAddress))
        return file + " is an application image, but " + at + "; applications go to " +
               HexAddress(kEspApplicationAddress) + ".";
    if (kind == EspImageKind::Merged && address != 0)
        return file + " is a merged image (bootloader, partition table and application), but " + at +
               "; a merged image goes to 0x0000.";
    return std::nullopt;
}

void CheckEspImage(int boardIndex, std::string_view startAddress, std::string_view fileName,
                   const std::string* bytes, std::vector<Finding>& findings) {
    // The ESP8266 image always goes to 0x0.
    const auto address = boardIndex == 2 ? ParseStartAddress(startAddress) : std::optional<std::uint32_t>(0);
    // With no bytes (the file was unusable) the kind is None, but no start-byte advice is added,
    // because that finding needs bytes. An address that does not parse falls back to 0 for this
    // check only.
    const EspImageKind kind = bytes ? EspKindOf(EspImageOf(*bytes, address.value_or(0))) : EspImageKind::None;
    if (bytes && kind == EspImageKind::None)
        findings.push_back({FindingKind::Advice, "The file " + Quoted(fileName) +
                                                     " is not an ESP firmware image: it does not start with "
                                                     "the byte 0xE9."});
    if (boardIndex != 2)
        return;
    // An address that does not parse gets its own advice, and the placement check is skipped
    // because it would have no address to judge.
    if (!address) {
        findings.push_back({FindingKind::Advice, "The start address \"" + std::string(startAddress) +
                                                     "\" for the file " + Quoted(fileName) +
                                                     " is not a number; write it as 0x10000 or 65536."});
        return;
    }
    if (const auto finding = PlacementFinding(fileName, kind, startAddress, *address))
        findings.push_back({FindingKind::Advice, *finding});
}

} // namespace

FirmwareFacts FactsOf(int boardIndex, const FirmwareImage& image) {
    FirmwareFacts facts;
    // A file counts as empty only when it was read and holds no bytes. beyondApplicationArea is
    // set only for board index 0 with valid Intel HEX, and otherwise stays as FirmwareFacts sets
    // it.
    facts.empty = image.state == FileState::Read && image.bytes.empty();
    if (boardIndex == 0 && image.state == FileState::Read && !facts.empty) {
        const HexSummary hex = ReadIntelHex(image.bytes);
        facts.beyondApplicationArea = hex.valid && hex.endAddress > kAtmega328pApplicationBytes;
    }
    return facts;
}

std::vector<Finding> CheckFirmware(int boardIndex, std::string_view startAddress, std::string_view fileName,
                                   const FirmwareImage& image) {
    std::vector<Finding> findings;
    // A file-state finding comes first. When there is one, bytes is null and the content checks
    // below look at nothing in the file.
    const auto fileFinding = FileStateFinding(fileName, image);
    if (fileFinding)
        findings.push_back({FindingKind::FileUnusable, *fileFinding});
    // Only a file that was read and holds something is looked into.
    const std::string* bytes = fileFinding ? nullptr : &image.bytes;
    // Board 0 is checked only when there are bytes. Boards 1 and 2 still go to CheckEspImage with
    // null bytes, so board 2's start address is checked even for a missing file. Any other index
    // gets only the file-state finding.
    if (boardIndex == 0 && bytes)
        CheckHexImage(fileName, *bytes, findings);
    else if (boardIndex == 1 || boardIndex == 2)
        CheckEspImage(boardIndex, startAddress, fileName, bytes, findings);
    return findings;
}

} // namespace trevanic
