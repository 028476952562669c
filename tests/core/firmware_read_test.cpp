// SPDX-License-Identifier: MIT
#include "upload/firmware_read.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// A file as the system would describe it, noting how far it was gone into.
struct FakeFile : FirmwareFileAccess {
    // What LookAt reports: the file as seen before it is opened.
    FileLook seen;
    // What Open reports for the opened handle. It can differ from seen, which lets rows describe a
    // file that was swapped or deleted between the look and the open.
    FileLook opened;
    // The bytes Read hands back. nullopt makes every Read fail.
    std::optional<std::string> content;

    // Records whether Open was called, so each row can check that ReadFirmwareFile stopped before
    // opening.
    bool wasOpened = false;
    // The limit passed to Read. It stays unset when Read was never called.
    std::optional<std::size_t> asked;

    FileLook LookAt() override { return seen; }
    FileLook Open() override {
        wasOpened = true;
        return opened;
    }
    // Returns at most `most` bytes. A file longer than the limit therefore comes back exactly
    // `most` bytes long, and that is how the reader can tell it outgrew the limit.
    std::optional<std::string> Read(std::size_t most) override {
        asked = most;
        if (!content)
            return std::nullopt;
        return content->substr(0, most);
    }
};

// The size limit under test: a file of kCap bytes is still read, while one of kCap + 1 bytes is
// TooLarge.
constexpr std::uint64_t kCap = kLargestFlashBytes;

// A regular file of the given size, used for both the look and the open.
FileLook Regular(std::uint64_t size) {
    return {FileKind::Regular, size};
}

// Each row traces three gates. First, the look must show a regular file of at most kCap bytes
// before Open is called. Second, the opened handle must still show one before Read is called.
// Third, the read, asked for kCap + 1 bytes, must return at most kCap. A kind other than Regular
// maps to its own state, whether it is seen at the look or at the open, and a failed read gives
// Unreadable.
TEST(ReadFirmwareFile, OpensAndReadsOnlyARegularFileThatFitsTheLargestFlash) {
    const std::string fits(1000, 'x');
    // Exactly kCap bytes, the largest content that is still read.
    const std::string full(kCap, 'x');
    // Content 100 bytes past kCap. A Read limited to kCap + 1 returns kCap + 1 bytes, which is one
    // too many, so the reader flags it even when the reported size was 1000.
    const std::string grown(kCap + 100, 'x');
    const struct {
        const char* name;
        FileLook seen;
        FileLook opened;
        std::optional<std::string> content;
        FileState state;
        bool opens;
        bool reads;
    } cases[] = {
        {"regular", Regular(1000), Regular(1000), fits, FileState::Read, true, true},
        {"empty", Regular(0), Regular(0), "", FileState::Read, true, true},
        {"exactly the largest flash", Regular(kCap), Regular(kCap), full, FileState::Read, true, true},
        {"one byte more", Regular(kCap + 1), Regular(kCap + 1), grown, FileState::TooLarge, false, false},
        {"a sparse 5 GB file", Regular(5ULL << 30), Regular(5ULL << 30), grown, FileState::TooLarge, false,
         false},
        {"grew after the look", Regular(1000), Regular(kCap + 1), grown, FileState::TooLarge, true, false},
        {"grew while read", Regular(1000), Regular(1000), grown, FileState::TooLarge, true, true},
        {"missing", {FileKind::Missing}, {}, {}, FileState::Missing, false, false},
        {"no permission", {FileKind::Unreadable}, {}, {}, FileState::Unreadable, false, false},
        {"folder", {FileKind::Folder}, {}, {}, FileState::Folder, false, false},
        {"FIFO", {FileKind::Pipe}, {}, {}, FileState::Pipe, false, false},
        {"device", {FileKind::Device}, {}, {}, FileState::Device, false, false},
        {"socket", {FileKind::Socket}, {}, {}, FileState::Socket, false, false},
        {"something else", {FileKind::Other}, {}, {}, FileState::Special, false, false},
        {"replaced by a FIFO before the open",
         Regular(10),
         {FileKind::Pipe},
         {},
         FileState::Pipe,
         true,
         false},
        {"deleted before the open", Regular(10), {FileKind::Missing}, {}, FileState::Missing, true, false},
        {"a read that fails", Regular(10), Regular(10), std::nullopt, FileState::Unreadable, true, true},
    };
    // A fresh FakeFile for each row, so wasOpened and asked start unset and show only what this
    // row's call did.
    for (const auto& c : cases) {
        FakeFile file;
        file.seen = c.seen;
        file.opened = c.opened;
        file.content = c.content;
        // The FakeFile is passed through its FirmwareFileAccess interface, so ReadFirmwareFile
        // sees only what LookAt, Open and Read report.
        const FirmwareImage image = ReadFirmwareFile(file);
        EXPECT_EQ(image.state, c.state) << c.name;
        EXPECT_EQ(file.wasOpened, c.opens) << c.name;
        EXPECT_EQ(file.asked.has_value(), c.reads) << c.name;
        if (file.asked) {
            EXPECT_EQ(*file.asked, kCap + 1) << c.name; // enough to tell "too big", no more
        }
        // In every state other than Read the image must hold no bytes, so content read before a
        // failure is not kept.
        if (c.state == FileState::Read) {
            EXPECT_EQ(image.bytes, *c.content) << c.name;
        } else {
            EXPECT_TRUE(image.bytes.empty()) << c.name;
        }
    }
}

// The kind is decided from the path text alone. Reserved device names count in any case, with an
// extension, with a trailing space or after a drive prefix, while names that only begin with them
// (console.hex, com.hex, COM10) are regular files.
TEST(WindowsDeviceKind, TellsDeviceNamesFromFilesByNameAlone) {
    const struct {
        const char* path;
        FileKind kind;
    } cases[] = {
        {"C:\\fw\\blink.hex", FileKind::Regular},
        {"blink.hex", FileKind::Regular},
        {"\\\\server\\share\\blink.hex", FileKind::Regular},
        {"\\\\?\\C:\\fw\\blink.hex", FileKind::Regular},
        {"\\\\.\\C:\\fw\\blink.hex", FileKind::Regular},
        {"\\\\?\\UNC\\server\\share\\blink.hex", FileKind::Regular},
        {"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\fw\\blink.hex", FileKind::Regular},
        {"C:\\fw\\console.hex", FileKind::Regular},
        {"C:\\fw\\COM10", FileKind::Regular},
        {"C:\\fw\\com.hex", FileKind::Regular},
        {"\\\\.\\pipe\\firmware", FileKind::Pipe},
        {"//./PIPE/firmware", FileKind::Pipe},
        {"\\\\server\\pipe\\firmware", FileKind::Pipe},
        {"\\\\server\\pipes\\firmware.hex", FileKind::Regular},
        {"\\\\.\\COM3", FileKind::Device},
        {"\\\\.\\PhysicalDrive0", FileKind::Device},
        {"\\\\.\\C:", FileKind::Device},
        {"\\\\?\\GLOBALROOT\\Device\\Null", FileKind::Device},
        {"NUL", FileKind::Device},
        {"com3", FileKind::Device},
        {"C:\\fw\\CON.hex", FileKind::Device},
        {"C:\\fw\\lpt1 .bin", FileKind::Device},
        {"conin$", FileKind::Device},
        {"C:aux", FileKind::Device},
        {"COM\xC2\xB9", FileKind::Device},
    };
    // Among prefixed paths, "\\.\" or "\\?\" followed by a drive path, UNC or volume name is
    // Regular. A "pipe" share is Pipe, in any case, with forward slashes and on a remote server,
    // but "pipes" is not a pipe share. A raw device such as a drive letter alone or a GLOBALROOT
    // path is Device.
    for (const auto& c : cases)
        EXPECT_EQ(WindowsDeviceKind(c.path), c.kind) << c.path;
}

} // namespace
} // namespace trevanic
