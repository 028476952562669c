// SPDX-License-Identifier: MIT
// fake-uno as a process: Debian's avrdude uploads to it with the command the product uses for an
// Uno, and a raw port pokes at what avrdude does not reach.
#include "sim_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

using namespace fakeuno::harness;
using Bytes = std::vector<std::uint8_t>;

const std::string Avrdude = "/usr/bin/avrdude";
const std::string AvrdudeConfig = "/etc/avrdude.conf";

// Pseudo-random bytes (a fixed LCG), so shifted, swapped or dropped data cannot match by chance.
Bytes pattern(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

testing::AssertionResult sameImage(const Bytes& actual, const Bytes& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure()
               << "image has " << actual.size() << " bytes, expected " << expected.size();
    std::size_t differing = 0;
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            ++differing;
            if (!first)
                first = i;
        }
    }
    if (!first)
        return testing::AssertionSuccess();
    char detail[96];
    std::snprintf(detail, sizeof detail, "first at 0x%04zx: 0x%02x, expected 0x%02x", *first, actual[*first],
                  expected[*first]);
    return testing::AssertionFailure() << differing << " bytes differ, " << detail;
}

// The pty as a bare serial port, for conversations avrdude would not have.
class RawPort {
public:
    explicit RawPort(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ < 0)
            throw std::runtime_error("cannot open " + path);
    }
    ~RawPort() { close(fd_); }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    void send(const Bytes& bytes) {
        if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("short write to the port");
    }

    // Up to `count` bytes: fewer if the deadline passes first.
    Bytes receive(std::size_t count, std::chrono::milliseconds timeout = 2s) {
        Bytes bytes;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd pfd{fd_, POLLIN, 0};
            if (left <= 0ms || poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
                break;
            std::uint8_t buffer[256];
            ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

private:
    int fd_;
};

class AvrdudeUpload : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(Avrdude))
            << "avrdude is missing: these tests run Debian's avrdude from " << Avrdude
            << " (apt-get install avrdude)";
        ASSERT_TRUE(std::filesystem::exists(AvrdudeConfig))
            << AvrdudeConfig << " is missing: it comes with Debian's avrdude package";
    }

    // The product's Uno command, with Debian's avrdude and configuration; `verify` drops -V.
    ProcessResult upload(const FakeUno& uno, const Bytes& data, std::uint32_t address, bool verify = false) {
        auto hex = (dir_ / ("upload" + std::to_string(++uploads_) + ".hex")).string();
        writeIntelHex(hex, data, address);
        std::vector<std::string> argv = {Avrdude, "-C" + AvrdudeConfig, "-v"};
        if (!verify)
            argv.push_back("-V");
        argv.insert(argv.end(), {"-patmega328p", "-carduino", "-P" + uno.port(), "-b115200", "-D",
                                 "-Uflash:w:" + hex + ":i"});
        auto result = runProcess(argv, 150s);
        RecordProperty("avrdude_ms_" + std::to_string(uploads_), std::to_string(result.elapsed.count()));
        return result;
    }

    static std::string explain(const ProcessResult& result, const FakeUno& uno) {
        std::ostringstream text;
        text << "avrdude (" << result.elapsed.count() << " ms" << (result.timedOut ? ", timed out" : "")
             << "):\n"
             << result.output << "\nfake-uno log:\n"
             << uno.log();
        return text.str();
    }

    TempDir dir_;
    int uploads_ = 0;
};

struct UploadCase {
    std::string name;
    std::size_t size;
    std::uint32_t address;
    bool paced;
};

class Upload : public AvrdudeUpload, public testing::WithParamInterface<UploadCase> {};

TEST_P(Upload, FlashHoldsExactlyTheData) {
    const auto& param = GetParam();
    FakeUno uno(param.paced ? std::vector<std::string>{"--paced"} : std::vector<std::string>{});
    Bytes data = pattern(param.size, param.address + 1);

    auto result = upload(uno, data, param.address);

    ASSERT_EQ(result.exitCode, 0) << explain(result, uno);
    // Read while fake-uno still runs: the image is written when programming mode is left.
    EXPECT_TRUE(sameImage(uno.flash(), flashWith(data, param.address)));
}

INSTANTIATE_TEST_SUITE_P(Uno, Upload,
                         testing::Values(
                             // Ends in the middle of the third 128-byte page.
                             UploadCase{"FromStart", 300, 0x0000, false},
                             // Starts on an odd byte inside a page, ends inside another.
                             UploadCase{"OddStartMidPage", 333, 0x0101, false},
                             UploadCase{"UpToEndOfFlash", 200, FlashSize - 200, false},
                             UploadCase{"Paced2KiB", 2048 + 77, 0x0040, true}),
                         [](const auto& info) { return info.param.name; });

struct BrokenCase {
    std::string name;
    std::string fault;
    bool verify;
    std::string complaint; // what avrdude has to say about it
};

class BrokenBoard : public AvrdudeUpload, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenBoard, UploadFails) {
    const auto& param = GetParam();
    FakeUno uno({"--fail", param.fault});

    auto result = upload(uno, pattern(300, 5), 0, param.verify);

    ASSERT_FALSE(result.timedOut) << explain(result, uno);
    EXPECT_NE(result.exitCode, 0) << explain(result, uno);
    EXPECT_NE(result.output.find(param.complaint), std::string::npos) << explain(result, uno);
}

INSTANTIATE_TEST_SUITE_P(Uno, BrokenBoard,
                         testing::Values(
                             // avrdude tries ten times, five seconds each: this one takes about a minute.
                             BrokenCase{"NoSync", "no-sync", false, "attempt 10 of 10: not in sync"},
                             BrokenCase{"WrongSignature", "wrong-signature", false,
                                        "expected signature for ATmega328P is 1E 95 0F"},
                             BrokenCase{"CorruptByteVerified", "corrupt-byte", true, "verification mismatch"},
                             BrokenCase{"CorruptStoreVerified", "corrupt-store", true,
                                        "verification mismatch"}),
                         [](const auto& info) { return info.param.name; });

struct UnverifiedCase {
    std::string name;
    std::string fault;
    bool storedCorrupt;
};

class UnverifiedUpload : public AvrdudeUpload, public testing::WithParamInterface<UnverifiedCase> {};

// With -V avrdude trusts the board; only the flash image tells a bad cell from a bad read.
TEST_P(UnverifiedUpload, OnlyTheImageShowsTheFault) {
    const auto& param = GetParam();
    FakeUno uno({"--fail", param.fault});
    Bytes data = pattern(300, 9);

    auto result = upload(uno, data, 0);

    ASSERT_EQ(result.exitCode, 0) << explain(result, uno);
    auto expected = flashWith(data);
    if (param.storedCorrupt)
        expected[0] ^= 0x01; // the first byte programmed
    EXPECT_TRUE(sameImage(uno.flash(), expected));
}

INSTANTIATE_TEST_SUITE_P(Uno, UnverifiedUpload,
                         testing::Values(UnverifiedCase{"CorruptByte", "corrupt-byte", false},
                                         UnverifiedCase{"CorruptStore", "corrupt-store", true}),
                         [](const auto& info) { return info.param.name; });

// No erase (-D): a second upload only replaces what it covers, padding its partial pages with
// what it reads back from the board.
TEST_F(AvrdudeUpload, SecondUploadOverlaysTheFirst) {
    FakeUno uno;
    Bytes first = pattern(600, 11);
    Bytes second = pattern(300, 12);

    auto result = upload(uno, first, 0);
    ASSERT_EQ(result.exitCode, 0) << explain(result, uno);
    result = upload(uno, second, 0x0123);
    ASSERT_EQ(result.exitCode, 0) << explain(result, uno);

    auto expected = flashWith(first);
    std::copy(second.begin(), second.end(), expected.begin() + 0x0123);
    EXPECT_TRUE(sameImage(uno.flash(), expected));
}

// An upload cut off mid-page leaves the bootloader waiting for the rest; opening the port resets
// the board, as DTR does on a real Uno.
TEST_F(AvrdudeUpload, OpeningThePortDropsAHalfReceivedPage) {
    FakeUno uno;
    {
        RawPort port(uno.port());
        port.send({0x64, 0x01, 0x00, 'F', 1, 2, 3});
    }
    Bytes data = pattern(300, 13);

    auto result = upload(uno, data, 0);

    ASSERT_EQ(result.exitCode, 0) << explain(result, uno);
    // In step at the first attempt: not merely rescued later by the watchdog.
    EXPECT_EQ(result.output.find("not in sync"), std::string::npos) << explain(result, uno);
    EXPECT_TRUE(sameImage(uno.flash(), flashWith(data)));
}

TEST(FakeUnoPort, UnfinishedRequestIsDroppedAfterASecond) {
    FakeUno uno;
    RawPort port(uno.port());

    // A pause well under a second inside a request is just a slow host.
    port.send({0x41});
    std::this_thread::sleep_for(300ms);
    port.send({0x81, 0x20});
    EXPECT_EQ(port.receive(3), (Bytes{0x14, 0x04, 0x10})) << uno.log();

    port.send({0x64, 0x01, 0x00, 'F', 1, 2, 3});
    std::this_thread::sleep_for(1500ms);
    port.send({0x30, 0x20});
    EXPECT_EQ(port.receive(2), (Bytes{0x14, 0x10})) << uno.log();
}

class StopSignal : public testing::TestWithParam<int> {};

// Without leaving programming mode nothing is saved until fake-uno is told to stop.
TEST_P(StopSignal, SavesFlashAndRemovesLink) {
    FakeUno uno;
    {
        RawPort port(uno.port());
        port.send({0x55, 0x00, 0x00, 0x20, 0x64, 0x00, 0x04, 'F', 0xDE, 0xAD, 0xBE, 0xEF, 0x20});
        ASSERT_EQ(port.receive(4), (Bytes{0x14, 0x10, 0x14, 0x10})) << uno.log();
    }
    EXPECT_FALSE(std::filesystem::exists(uno.flashPath()));

    EXPECT_EQ(uno.stop(GetParam()), 0) << uno.log();

    EXPECT_FALSE(std::filesystem::is_symlink(uno.port()));
    EXPECT_TRUE(sameImage(uno.flash(), flashWith({0xDE, 0xAD, 0xBE, 0xEF})));
}

INSTANTIATE_TEST_SUITE_P(FakeUno, StopSignal, testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& info) {
    return std::string(info.param == SIGTERM ? "TERM" : info.param == SIGINT ? "INT" : "HUP");
});

TEST(RunProcess, CapturesOutputExitCodeAndEnvironment) {
    auto result = runProcess({"sh", "-c", "echo out; echo err >&2; echo $FAKE_UNO_PROBE; exit 3"}, 10s,
                             {"FAKE_UNO_PROBE=set"});

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "out\nerr\nset\n");
}

TEST(RunProcess, KillsAtTheDeadline) {
    auto result = runProcess({"sleep", "30"}, 300ms);

    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_LT(result.elapsed, 10s);
}

TEST(RunProcess, ReportsAMissingProgram) {
    auto result = runProcess({"/nonexistent/avrdude"}, 10s);

    EXPECT_EQ(result.exitCode, 127);
    EXPECT_NE(result.output.find("cannot run /nonexistent/avrdude"), std::string::npos) << result.output;
}

struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    int exitCode;
};

class CommandLine : public testing::TestWithParam<UsageCase> {};

TEST_P(CommandLine, PrintsUsage) {
    std::vector<std::string> argv = {FakeUno::defaultExecutable()};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());

    auto result = runProcess(argv, 10s);

    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.output;
    EXPECT_NE(result.output.find("Usage: fake-uno"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(FakeUno, CommandLine,
                         testing::Values(UsageCase{"Help", {"--help"}, 0},
                                         UsageCase{"UnknownOption", {"--bogus"}, 2},
                                         UsageCase{"UnknownFailure", {"--fail", "melted"}, 2},
                                         UsageCase{"MissingValue", {"--paced", "--flash-out"}, 2}),
                         [](const auto& info) { return info.param.name; });

} // namespace
