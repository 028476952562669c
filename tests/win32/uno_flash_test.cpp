// SPDX-License-Identifier: MIT
// The Windows window flashing the simulated Uno for real: avrdude.exe built from source in the
// application's tools folder, the board behind a Wine COM port (with_fake_unos.sh maps each port
// to a fake-uno). The test only drives the window and reads what the user would read; the board's
// flash is read from the file the simulator writes.
#include "main_window_fixture.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

namespace trevanic::win32::window_tests {
namespace {

constexpr int kUno = 0;
constexpr std::size_t kFlashSize = 32 * 1024;

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = L"";
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? value : L"";
}

std::vector<std::uint8_t> RandomImage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> image(size);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random());
    return image;
}

// 16-byte data records from address 0 and the end record: all an Uno's 32 KiB need.
void WriteIntelHex(const std::filesystem::path& path, const std::vector<std::uint8_t>& image) {
    std::ofstream out(path, std::ios::binary);
    char field[3];
    for (std::size_t offset = 0; offset < image.size(); offset += 16) {
        const std::size_t count = std::min<std::size_t>(16, image.size() - offset);
        std::vector<std::uint8_t> record{static_cast<std::uint8_t>(count),
                                         static_cast<std::uint8_t>(offset >> 8),
                                         static_cast<std::uint8_t>(offset), 0};
        record.insert(record.end(), image.begin() + static_cast<std::ptrdiff_t>(offset),
                      image.begin() + static_cast<std::ptrdiff_t>(offset + count));
        unsigned sum = 0;
        out << ':';
        for (const auto byte : record) {
            std::snprintf(field, sizeof field, "%02X", byte);
            out << field;
            sum += byte;
        }
        std::snprintf(field, sizeof field, "%02X", static_cast<std::uint8_t>(-sum));
        out << field << "\r\n";
    }
    out << ":00000001FF\r\n";
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::vector<std::uint8_t> bytes(kFlashSize * 2);
    DWORD read = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        read = 0;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// "equal", or where the board's flash first differs from what it should hold (a whole 32 KiB
// image would drown the report).
std::string Comparison(const std::vector<std::uint8_t>& stored, const std::vector<std::uint8_t>& expected) {
    if (stored.size() != expected.size())
        return "the board's flash has " + std::to_string(stored.size()) + " bytes";
    const auto [at, _] = std::mismatch(stored.begin(), stored.end(), expected.begin());
    if (at == stored.end())
        return "equal";
    return "differs first at byte " + std::to_string(at - stored.begin()) + ": " + std::to_string(*at) +
           " instead of " + std::to_string(expected[static_cast<std::size_t>(at - stored.begin())]);
}

int RunningAvrdudes() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, L"avrdude.exe") == 0 ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

// Whether another program could take the port now, as the user's next upload would.
bool PortOpensAgain(const std::string& port) {
    const std::wstring device = L"\\\\.\\" + Widen(port);
    HANDLE handle =
        CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

struct FlashCase {
    const char* name;
    const char* port; // the board behind it is set up by the test's rule in CMakeLists.txt
    std::size_t imageSize;
    bool verify;
    // Empty: the run goes to its end. Otherwise Cancel is pressed once the status or its tooltip
    // shows this while the tool still runs.
    std::string_view cancelOnceShown;
    std::string_view verdict;
    std::string_view explanation; // in the status tooltip at the end; empty: none expected
    std::string_view inLog;
    bool boardHoldsFile;
};

void PrintTo(const FlashCase& test, std::ostream* out) {
    *out << test.name;
}

// COM5 a good board, COM6 one that stores a byte wrong, COM8 a silent one, COM9 a good one at the
// real line's pace (slow enough to cancel while writing).
const FlashCase kFlashCases[] = {
    {"Good", "COM5", 6001, false, "", "Upload OK", "", "bytes of flash written", true},
    {"VerifyCatchesAByteStoredWrong", "COM6", 3000, true, "", "Upload failed", "differs from the file",
     "-Uflash:v:", false},
    // avrdude.exe waits 10 s per sync attempt, ten times: the first attempt's line must explain.
    {"SilentBoardExplainedAtTheFirstRetry", "COM8", 512, false, "does not answer", "Cancelled", "",
     "attempt 1 of", false},
    {"CancelWhileWriting", "COM9", 30000, false, "Writing", "Cancelled", "", "Writing", false},
};

class UnoFlashTest : public MainWindowTest, public ::testing::WithParamInterface<FlashCase> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const std::wstring avrdude = Environment(L"TREVANIC_AVRDUDE_FOLDER");
        boards_ = Environment(L"TREVANIC_FAKE_UNO_FOLDER");
        if (avrdude.empty() || boards_.empty())
            GTEST_SKIP()
                << "runs through with_fake_unos.sh with TREVANIC_AVRDUDE_FOLDER set (see CMakeLists.txt)";
        const auto tools = app.Path() / L"tools";
        std::filesystem::create_directories(tools);
        for (const wchar_t* file : {L"avrdude.exe", L"avrdude.conf"})
            std::filesystem::copy_file(std::filesystem::path(avrdude) / file, tools / file);
    }

    // Not COM5.bin: Windows takes a device name with any extension for the device.
    std::filesystem::path FlashOf(const std::string& port) const {
        return boards_ / (L"flash-" + Widen(port) + L".bin");
    }

    std::filesystem::path boards_;
};

TEST_P(UnoFlashTest, FlashesThroughTheCOMPort) {
    const FlashCase& test = GetParam();
    const auto image = RandomImage(test.imageSize, static_cast<unsigned>(test.imageSize));
    const auto file = app.Path() / L"my firmware.hex";
    WriteIntelHex(file, image);
    if (test.verify)
        key.SetValue(std::string(kVerifyKey), "1");
    ports.ports = {{test.port, "Arduino Uno", std::nullopt}};
    Open();
    ChoosePort(0);
    ChooseBoard(kUno);
    dialog.answer = ChosenFile{Narrow(file.wstring()), "my firmware.hex"};
    Click(Command3);
    const auto log = [&] { return Narrow(window->Console().LogText()); };

    Click(Command1);
    if (!test.cancelOnceShown.empty()) {
        const auto shown = [&] {
            return Text(Label1).find(test.cancelOnceShown) != std::string::npos ||
                   TooltipOf(Label1).find(test.cancelOnceShown) != std::string::npos;
        };
        ASSERT_TRUE(PumpUntil(shown, 40000)) << log();
        EXPECT_TRUE(Running()) << "shown only at the end of the run:\n" << log();
        EXPECT_EQ(log().find("attempt 2 of 10"), std::string::npos) << log();
        Click(Command1);
    }
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }, 60000)) << log();

    EXPECT_EQ(Text(Label1), test.verdict) << log();
    EXPECT_NE(log().find(test.inLog), std::string::npos) << log();
    if (!test.explanation.empty()) {
        EXPECT_NE(TooltipOf(Label1).find(test.explanation), std::string::npos) << TooltipOf(Label1);
    }
    EXPECT_EQ(RunningAvrdudes(), 0);
    EXPECT_TRUE(PortOpensAgain(test.port));
    if (test.boardHoldsFile) {
        auto expected = image;
        expected.resize(kFlashSize, 0xFF);
        EXPECT_EQ(Comparison(ReadBytes(FlashOf(test.port)), expected), "equal") << log();
    }
    Close();
}

INSTANTIATE_TEST_SUITE_P(SimulatedUno, UnoFlashTest, ::testing::ValuesIn(kFlashCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace trevanic::win32::window_tests
