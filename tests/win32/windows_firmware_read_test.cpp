// SPDX-License-Identifier: MIT
// The firmware file as Windows reads it for the checks: odd files are named, never waited on.

#include "win32/scoped_handles.h"
#include "win32/utf.h"
#include "win32/windows_system_facts.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace trevanic::win32 {
namespace {

FirmwareImage ReadFirmware(const std::string& path) {
    // Each read goes through a fresh WindowsSystemFacts.
    return WindowsSystemFacts().ReadFirmware(path);
}

std::string MakeFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, before the path is
    // returned for reading.
    std::ofstream(path, std::ios::binary) << bytes;
    return Narrow(path.wstring());
}

// Sets the size without writing: the bytes are never read anyway.
std::string MakeFileOfSize(const std::filesystem::path& path, std::uint64_t size) {
    // Moving the file pointer and setting the end there extends the file to the size without
    // writing a byte.
    const ScopedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(file.IsValid() && SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) &&
                SetEndOfFile(file.Get()));
    return Narrow(path.wstring());
}

// The sizes sit on either side of kLargestFlashBytes; every state except Read must come back with
// no bytes.
TEST(WindowsReadFirmware, ReadsOnlyAFileThatFitsTheLargestFlash) {
    testing::ScratchFolder folder;
    const std::string hex = ":00000001FF\r\n";
    const std::string full(kLargestFlashBytes, '\xE9');
    const struct {
        const char* name;
        std::string path;
        FileState state;
        std::string bytes;
    } cases[] = {
        {"regular", MakeFile(folder.Path() / "blink.hex", hex), FileState::Read, hex},
        {"as large as the largest flash", MakeFile(folder.Path() / "full.bin", full), FileState::Read, full},
        {"one byte larger", MakeFileOfSize(folder.Path() / "larger.bin", kLargestFlashBytes + 1),
         FileState::TooLarge, ""},
        {"folder", folder.Utf8(), FileState::Folder, ""},
        {"missing", Narrow((folder.Path() / "gone.hex").wstring()), FileState::Missing, ""},
        {"the NUL device", "NUL", FileState::Device, ""},
        {"a serial port", "\\\\.\\COM1", FileState::Device, ""},
    };
    for (const auto& c : cases) {
        const FirmwareImage image = ReadFirmware(c.path);
        EXPECT_EQ(image.state, c.state) << c.name;
        // Sizes are compared before contents so a failure shows the length instead of a whole
        // flash image.
        EXPECT_EQ(image.bytes.size(), c.bytes.size()) << c.name;
        EXPECT_TRUE(image.bytes == c.bytes) << c.name;
    }
}

// Opening a pipe would take the server's connection, and reading it would wait for the server.
TEST(WindowsReadFirmware, NamesAPipeWithoutConnectingToIt) {
    // The process id in the name keeps parallel runs from meeting at one pipe.
    const std::wstring name = L"\\\\.\\pipe\\trevanic-firmware-" + std::to_wstring(GetCurrentProcessId());
    // Overlapped mode lets ConnectNamedPipe below return at once instead of waiting for a client.
    const ScopedHandle server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                               PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
    ASSERT_TRUE(server.IsValid());

    EXPECT_EQ(ReadFirmware("\\\\.\\pipe\\trevanic-firmware-" + std::to_string(GetCurrentProcessId())).state,
              FileState::Pipe);

    OVERLAPPED waiting{};
    const ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    waiting.hEvent = event.Get();
    // A client that had opened the pipe would make the connect report ERROR_PIPE_CONNECTED or
    // ERROR_NO_DATA; only ERROR_IO_PENDING shows ReadFirmware never connected.
    EXPECT_FALSE(ConnectNamedPipe(server.Get(), &waiting));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING)); // no client came
    // Cancels the pending connect before the OVERLAPPED and its event go out of scope.
    CancelIo(server.Get());
}

} // namespace
} // namespace trevanic::win32
