// SPDX-License-Identifier: MIT
#include "upload/firmware_checks.h"

#include "intel_hex_fixture.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

using test::HexFileOf;
using test::HexRecord;
using test::kEndRecord;

using Findings = std::vector<std::string>;

// Tests CheckFirmware, which takes a board index, the typed start address, a file name and an
// already-read FirmwareImage, and returns an ordered list of findings. Fixed images are built once
// at namespace scope: an ESP application, a plain image, a merged image, and 0xFF filler with no
// magic byte. They are checked either raw or re-encoded as Intel HEX by HexOf, so the same bytes
// exercise both input formats. Most tests are tables of CheckCase run through ExpectFindings,
// which compares the exact wording and order of every finding text. The last test compares each
// finding's FindingKind instead, and checks which kinds Blocks treats as stopping a write.
FirmwareImage Read(std::string bytes) {
    return {FileState::Read, std::move(bytes)};
}

// These images carry no bytes, so only the FileState can produce the finding; the first test
// expects the same text from them on every board.
const FirmwareImage kMissing{FileState::Missing, ""};
const FirmwareImage kUnreadable{FileState::Unreadable, ""};

// An image header: the magic byte, segment count, flash mode and size, entry point, ...
const std::string kImageHeader = std::string("\xE9\x06\x02\x20", 4) + std::string(0x1C, '\x11');
// An ESP-IDF application: its description follows the headers and starts with 0xABCD5432.
const std::string kAppBytes = kImageHeader + std::string("\x32\x54\xCD\xAB", 4) + std::string(4096, '\x22');
// kAppBytes is kept apart from kAppImage because HexOf needs the raw bytes to re-encode the
// application at 0x10000 and at 0x1000.
const FirmwareImage kAppImage = Read(kAppBytes);
// A bootloader, an ESP8266 program, or a merged image built from 0x1000: an image, no description.
const FirmwareImage kPlainImage = Read(kImageHeader + std::string(4096, '\x33'));
// Bootloader, partition table and application in one file: 0xFF padding up to the bootloader.
const FirmwareImage kMergedImage = Read(std::string(0x1000, '\xFF') + std::string("\xE9\x03\x02\x20", 4));
// 0x2000 bytes of 0xFF hold no 0xE9 at offset 0 or at 0x1000, so neither the plain nor the merged
// layout can match.
const FirmwareImage kNoMagic = Read(std::string(0x2000, '\xFF'));

// The bytes as Intel HEX from `base` on, as a build would write them.
std::string HexOf(const std::string& bytes, std::uint32_t base) {
    // The first record has type 0x04 and carries base's upper 16 bits, high byte first; the data
    // records' 16-bit offsets count from it. For example, base 0x10000 yields the bytes 0x00,
    // 0x01.
    std::string text =
        HexRecord(0x04, 0, {static_cast<std::uint8_t>(base >> 24), static_cast<std::uint8_t>(base >> 16)});
    // substr clamps at the end, so the last record may be short: kAppBytes is 32 + 4 + 4096 = 4132
    // bytes, giving 258 full records and one of 4 bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::string piece = bytes.substr(at, 16);
        // The offset is cut to 16 bits because the high half already sits in the 0x04 record. This
        // holds only while base + at stays inside one 64 KiB block, which every image here does.
        text += HexRecord(0x00, static_cast<std::uint16_t>(base + at),
                          std::vector<std::uint8_t>(piece.begin(), piece.end()));
    }
    // The end record is appended last; the "no end record" case shows a file without it is
    // rejected.
    return text + kEndRecord;
}

// Holds one table row: a name for failure messages, the board index, the address exactly as typed
// (parsing it is part of the check), the image, and the expected finding texts in order.
struct CheckCase {
    std::string name;
    int board;
    std::string address;
    FirmwareImage image;
    Findings findings;
};

// FindingTexts drops the kinds, so a row passes only if wording and order both match; the row's
// name is streamed so a failure points at it.
void ExpectFindings(const CheckCase& c, std::string_view fileName) {
    EXPECT_EQ(FindingTexts(CheckFirmware(c.board, c.address, fileName, c.image)), c.findings) << c.name;
}

// Builds an image for states where the contents were never read, so its bytes stay empty.
FirmwareImage Unread(FileState state) {
    return {state, ""};
}

// Every file state yields exactly one finding naming the file. The address is a valid 0x10000, so
// nothing else can add a finding. The too-large text cites 4194304, which is 4 × 1024 × 1024.
TEST(CheckFirmware, NamesAFileThatWasNotReadOrIsEmptyOnEveryBoard) {
    const std::string file = "The file \"blink.hex\" ";
    for (const int board : {-1, 0, 1, 2}) {
        const CheckCase cases[] = {
            {"missing", board, "0x10000", kMissing, {file + "does not exist."}},
            {"unreadable", board, "0x10000", kUnreadable, {file + "cannot be read."}},
            {"empty", board, "0x10000", Read(""), {file + "is empty."}},
            {"folder",
             board,
             "0x10000",
             Unread(FileState::Folder),
             {file + "is a folder, not a firmware file."}},
            {"FIFO",
             board,
             "0x10000",
             Unread(FileState::Pipe),
             {file + "is a pipe, not a firmware file; it was not read."}},
            {"device",
             board,
             "0x10000",
             Unread(FileState::Device),
             {file + "is a device, not a firmware file; it was not read."}},
            {"socket",
             board,
             "0x10000",
             Unread(FileState::Socket),
             {file + "is a socket, not a firmware file; it was not read."}},
            {"special",
             board,
             "0x10000",
             Unread(FileState::Special),
             {file + "is not a regular file; it was not read."}},
            {"too large",
             board,
             "0x10000",
             Unread(FileState::TooLarge),
             {file +
              "is larger than 4194304 bytes, more than the largest flash of the boards (the ESP32's 4 MB) "
              "can take."}},
        };
        for (const auto& c : cases) {
            // Case names repeat for each board, so the trace adds the board to every failure.
            SCOPED_TRACE("board " + std::to_string(board));
            ExpectFindings(c, "blink.hex");
        }
    }
}

// Board 0 takes an empty address and expects Intel HEX. The end address reported is one past the
// last byte: 32257 bytes from 0 end at 0x7E01. In the extended case, a type 0x02 record of 0x07E0
// shifts data by 0x07E0 × 16 = 0x7E00, so two bytes land at 0x7E00-0x7E01 and the file is reported
// as ending at 0x7E02.
TEST(CheckFirmware, WantsIntelHexThatFitsTheUnoApplicationArea) {
    const std::string tooFar =
        "The file \"blink.hex\" holds 32257 bytes ending at address 0x7E01, but only 32256 "
        "bytes fit in the ATmega328P application area (0x0000-0x7DFF).";
    const CheckCase cases[] = {
        {"a small sketch", 0, "", Read(HexFileOf(1024)), {}},
        {"exactly the application area", 0, "", Read(HexFileOf(kAtmega328pApplicationBytes)), {}},
        {"one byte more", 0, "", Read(HexFileOf(kAtmega328pApplicationBytes + 1)), {tooFar}},
        {"a few bytes placed into the bootloader by an extended address",
         0,
         "",
         Read(HexRecord(0x02, 0, {0x07, 0xE0}) + HexRecord(0x00, 0, {1, 2}) + kEndRecord),
         {"The file \"blink.hex\" holds 2 bytes ending at address 0x7E02, but only 32256 bytes fit in the "
          "ATmega328P application area (0x0000-0x7DFF)."}},
        {"a bad checksum",
         0,
         "",
         Read(":0400100011241FBEDB\n" + kEndRecord),
         {"The file \"blink.hex\" is not valid Intel HEX: line 1: the checksum is DB but the bytes need "
          "DA."}},
        {"no end record",
         0,
         "",
         Read(HexRecord(0x00, 0, {1})),
         {"The file \"blink.hex\" is not valid Intel HEX: there is no end record."}},
        {"an ESP image chosen for the Uno",
         0,
         "",
         kAppImage,
         {"The file \"blink.hex\" is not valid Intel HEX: line 1: the line does not start with ':'."}},
    };
    for (const auto& c : cases)
        ExpectFindings(c, "blink.hex");
}

// Board 1 accepts an image whose magic byte is at offset 0 or after 0x1000 bytes of padding, and
// reads Intel HEX as the image from 0x0.
TEST(CheckFirmware, WantsAnEspImageOnTheNodeMcu) {
    const std::string noMagic =
        "The file \"fw.bin\" is not an ESP firmware image: it does not start with the byte 0xE9.";
    // In the near-miss rows, 0xE9 at 0xFFF is one byte early, and padding that is exactly 0x1000
    // bytes long has no byte at 0x1000, so both report the missing magic.
    const CheckCase cases[] = {
        {"an application image", 1, "0x0000", kPlainImage, {}},
        {"a merged image", 1, "0x0000", kMergedImage, {}},
        {"no magic", 1, "0x0000", kNoMagic, {noMagic}},
        // The board's filter asks for a .hex file: esptool writes the image it holds from 0x0.
        {"an image as Intel HEX", 1, "0x0000", Read(HexOf(kPlainImage.bytes, 0)), {}},
        {"Intel HEX without an image", 1, "0x0000", Read(HexFileOf(64)), {noMagic}},
        {"0xE9 just before the merged image's offset",
         1,
         "0x0000",
         Read(std::string(0xFFF, '\xFF') + std::string("\xE9\x00", 2)),
         {noMagic}},
        {"padding that ends where the merged image's magic would be",
         1,
         "0x0000",
         Read(std::string(0x1000, '\xFF')),
         {noMagic}},
        // The ESP8266 image always goes to 0x0, whatever the hidden address box holds.
        {"the address box plays no part", 1, "junk", kAppImage, {}},
    };
    for (const auto& c : cases)
        ExpectFindings(c, "fw.bin");
}

// Board 2 checks the image's kind against the typed address. An application passes at 0x10000 and
// 0x20000 but is refused at 0, 0x1000 and 4096. A plain image passes at both addresses tried. A
// merged image passes only at 0 in either spelling.
TEST(CheckFirmware, WantsTheEsp32ImageWhereItsKindBelongs) {
    const auto appAt = [](std::string_view typed) {
        return "The file \"fw.bin\" is an application image, but it is to be written at \"" +
               std::string(typed) + "\"; applications go to 0x10000.";
    };
    const auto mergedAt = [](std::string_view typed) {
        return "The file \"fw.bin\" is a merged image (bootloader, partition table and application), but it "
               "is "
               "to be written at \"" +
               std::string(typed) + "\"; a merged image goes to 0x0000.";
    };
    const std::string noMagic =
        "The file \"fw.bin\" is not an ESP firmware image: it does not start with the byte 0xE9.";
    const auto notANumber = [](std::string_view typed) {
        return "The start address \"" + std::string(typed) +
               "\" for the file \"fw.bin\" is not a number; write it as 0x10000 or 65536.";
    };
    // Hex and decimal spellings are both accepted. "0x1OOO" uses letters rather than zeros.
    // Findings about the file come before the address finding, and a missing file still gets its
    // address checked. Intel HEX placed at 0x10000 but written at 0x20000 leaves nothing from the
    // address on, so it reports no magic.
    const CheckCase cases[] = {
        {"application at 0x10000", 2, "0x10000", kAppImage, {}},
        {"application at 65536", 2, "65536", kAppImage, {}},
        {"application at 0x20000", 2, "0x20000", kAppImage, {}},
        {"application at 0x0000", 2, "0x0000", kAppImage, {appAt("0x0000")}},
        {"application at 0x1000", 2, "0x1000", kAppImage, {appAt("0x1000")}},
        {"application at 4096", 2, "4096", kAppImage, {appAt("4096")}},
        // A bootloader, or a merged image built from 0x1000, starts with the magic byte too.
        {"plain image at 0x1000", 2, "0x1000", kPlainImage, {}},
        {"plain image at 0x10000", 2, "0x10000", kPlainImage, {}},
        {"merged image at 0x0000", 2, "0x0000", kMergedImage, {}},
        {"merged image at 0", 2, "0", kMergedImage, {}},
        {"merged image at 0x1000", 2, "0x1000", kMergedImage, {mergedAt("0x1000")}},
        {"merged image at 0x10000", 2, "0x10000", kMergedImage, {mergedAt("0x10000")}},
        {"no magic", 2, "0x10000", kNoMagic, {noMagic}},
        {"no magic at 0x0000", 2, "0x0000", kNoMagic, {noMagic}},
        // esptool turns Intel HEX into the image from the command's address on.
        {"application as Intel HEX from 0x10000", 2, "0x10000", Read(HexOf(kAppBytes, 0x10000)), {}},
        {"application as Intel HEX at 0x1000",
         2,
         "0x1000",
         Read(HexOf(kAppBytes, 0x1000)),
         {appAt("0x1000")}},
        {"Intel HEX with nothing from the address on",
         2,
         "0x20000",
         Read(HexOf(kAppBytes, 0x10000)),
         {noMagic}},
        {"address that is not a number", 2, "0x1OOO", kAppImage, {notANumber("0x1OOO")}},
        {"empty address", 2, "", kMergedImage, {notANumber("")}},
        {"no magic and no number, in that order", 2, "start", kNoMagic, {noMagic, notANumber("start")}},
        {"a missing file and no number, in that order",
         2,
         "start",
         kMissing,
         {"The file \"fw.bin\" does not exist.", notANumber("start")}},
    };
    for (const auto& c : cases)
        ExpectFindings(c, "fw.bin");
}

// A caller that may refuse to run stops only for what makes the write certain to fail or wrong.
TEST(CheckFirmware, SaysWhichFindingsMakeTheWriteFail) {
    using enum FindingKind;
    // Like CheckCase, but it expects the finding kinds rather than their texts.
    struct KindCase {
        const char* name;
        int board;
        std::string address;
        FirmwareImage image;
        std::vector<FindingKind> kinds;
    };
    // The rows map file-state problems to FileUnusable and Uno mismatches to FileNotForBoard. A
    // missing magic byte or an odd address counts only as Advice. A missing file with an
    // unparseable address yields two kinds in that order.
    const KindCase cases[] = {
        {"a missing file on the Uno", 0, "", kMissing, {FileUnusable}},
        {"an empty file on the ESP32", 2, "0x10000", Read(""), {FileUnusable}},
        {"a folder on the NodeMCU", 1, "0x0000", Unread(FileState::Folder), {FileUnusable}},
        {"a file beyond any flash", 2, "0x10000", Unread(FileState::TooLarge), {FileUnusable}},
        {"not Intel HEX for the Uno", 0, "", kAppImage, {FileNotForBoard}},
        {"too large for the Uno", 0, "", Read(HexFileOf(kAtmega328pApplicationBytes + 1)), {FileNotForBoard}},
        {"no ESP image start byte", 1, "0x0000", kNoMagic, {Advice}},
        {"an application at the bootloader's address", 2, "0x1000", kAppImage, {Advice}},
        {"an address that is not a number", 2, "start", kMissing, {FileUnusable, Advice}},
        {"a good sketch", 0, "", Read(HexFileOf(1024)), {}},
    };
    // Only the kinds are collected, in the order CheckFirmware returned them.
    for (const auto& c : cases) {
        std::vector<FindingKind> kinds;
        for (const auto& finding : CheckFirmware(c.board, c.address, "fw.bin", c.image))
            kinds.push_back(finding.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
    // Blocks receives a finding built from a kind and a text: an Advice finding does not stop the
    // write, while a ToolMissing finding does.
    EXPECT_FALSE(Blocks({Advice, "advice"}));
    EXPECT_TRUE(Blocks({ToolMissing, "tool"}));
}

} // namespace
} // namespace trevanic
