// SPDX-License-Identifier: MIT
// trevanic-cli as a script runs it: Debian's avrdude writing the simulated Uno, a silent board,
// and Ctrl+C, SIGTERM or a closed terminal while a tool and its child run.
#include "cli_test_support.h"
#include "sim_harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
namespace harness = fakeuno::harness;
using namespace std::chrono_literals;
using cli_tests::AvrdudeInstalled;

std::vector<std::uint8_t> RandomImage(std::size_t size) {
    return cli_tests::RandomImage(size, 328);
}

// Trailing newlines are skipped first: "a\nb\n\n" has its last non-newline at index 2, the newline
// before it at 1, so the result is "b". Text of only newlines, or empty text, gives "".
std::string LastLine(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The state letter sits two characters after the last ')' in /proc/<pid>/stat, rfind being used
// because the command name in parentheses may itself hold ')'. An unreadable file means no such
// process; state 'Z' means it has exited but not been reaped, which also counts as gone.
bool ProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.rfind(')');
    return !stat || state == std::string::npos || state + 2 >= line.size() || line[state + 2] == 'Z';
}

// Flashes a 3000-byte image with read-back and checks four things: exit code 0, the JSON verdict,
// the board's flash matching the image, and avrdude's own log confirming the verification.
TEST(CliWithTheSimulatedUno, WritesAndReadsBackWithDebiansAvrdude) {
    if (!AvrdudeInstalled())
        GTEST_SKIP() << "avrdude is not installed (sudo apt install avrdude)";
    harness::TempDir folder;
    harness::FakeUno uno;
    const auto image = RandomImage(3000);
    harness::writeIntelHex(folder / "blink.hex", image);
    const auto result = harness::runProcess({TREVANIC_CLI, "flash", "--board", "uno", "--port", uno.port(),
                                             (folder / "blink.hex").string(), "--verify", "--json", "--log",
                                             (folder / "avrdude.log").string()},
                                            120s);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The verdict must be on the last line, so it has to be the final thing the program prints.
    EXPECT_NE(LastLine(result.output).find(R"("verdict":"ok")"), std::string::npos) << result.output;
    // Which percents arrive depends on how avrdude's output is cut into chunks.
    EXPECT_NE(result.output.find(R"({"event":"progress","stage":"Writing","percent":)"), std::string::npos);
    EXPECT_EQ(uno.flash(), harness::flashWith(image));
    std::ifstream log(folder / "avrdude.log");
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(logged.find("bytes of flash verified"), std::string::npos) << logged;
}

// After the write the sketch greets (after the bootloader's second once the port resets it):
// found, the program ends at once with 0; a text that never comes ends it with the expect code.
TEST(CliWithTheSimulatedUno, TheMonitorProvesTheStartOrSaysItDidNotCome) {
    if (!AvrdudeInstalled())
        GTEST_SKIP() << "avrdude is not installed (sudo apt install avrdude)";
    // "Blink never" never appears in the banner "Blink ready v1", so the second case waits out the
    // 2 s and must end with 12; both cases must still upload and echo the banner.
    const struct {
        std::string expect;
        int exitCode;
        std::string says;
    } cases[] = {
        {"Blink ready", 0, "Started: found \"Blink ready\" after "},
        {"Blink never", 12, "Not started: \"Blink never\" not seen within 2 s"},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder and simulated board, so the second never sees the first
        // one's state.
        harness::TempDir folder;
        harness::FakeUno uno({"--banner", "Blink ready v1"});
        harness::writeIntelHex(folder / "blink.hex", RandomImage(700));
        const auto result = harness::runProcess({TREVANIC_CLI, "flash", "--board", "uno", "--port",
                                                 uno.port(), (folder / "blink.hex").string(), "--monitor",
                                                 "--expect", c.expect, "--expect-timeout", "2"},
                                                60s);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find("Upload OK"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("\nBlink ready v1\n"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
}

// Needs no avrdude: only the monitor runs, and the simulated board's greeting proves the port was
// opened.
TEST(CliWithTheSimulatedUno, AMonitorWhosePortVanishesEndsWithThePortNotFoundCode) {
    harness::FakeUno uno({"--banner", "tick"});
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t cli = harness::detail::spawn({TREVANIC_CLI, "monitor", "--port", uno.port()}, out[1], out[1]);
    // The parent closes its copy of the write end, so read returns 0 once the program exits rather
    // than blocking; the loop then breaks.
    close(out[1]);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (output.find("tick\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[512];
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ASSERT_NE(output.find("tick\n"), std::string::npos) << output; // the reset at opening made it greet
    // Stopping the simulated board makes its port vanish; the program must notice on its own and
    // exit with 5. SIGKILL comes before the asserts so a failing run leaves no process behind.
    uno.stop();
    int status = 0;
    const bool ended = harness::detail::waitFor(cli, 5s, status);
    if (!ended)
        kill(cli, SIGKILL);
    close(out[0]);
    ASSERT_TRUE(ended) << "still running 5 s after the port went";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

// The board's command runs to its own end (avrdude tries ten times, about a minute).
TEST(CliWithTheSimulatedUno, ASilentBoardEndsWithTheBoardNotAnsweringCode) {
    if (!AvrdudeInstalled())
        GTEST_SKIP() << "avrdude is not installed (sudo apt install avrdude)";
    harness::TempDir folder;
    // The 150 s budget lies above the minute avrdude spends retrying, so the program's own ending
    // is what gets tested, not the timeout.
    harness::FakeUno uno({"--fail", "no-sync"});
    harness::writeIntelHex(folder / "never.hex", RandomImage(512));
    const auto result = harness::runProcess({TREVANIC_CLI, "flash", "--board", "uno", "--port", uno.port(),
                                             (folder / "never.hex").string(), "--json"},
                                            150s);
    EXPECT_EQ(result.exitCode, 8) << result.output;
    EXPECT_NE(LastLine(result.output).find(R"("cause":"board-not-answering")"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(R"("provisional":true)"), std::string::npos)
        << "named while avrdude retries";
}

// A copy of the program with a stand-in avrdude in its tools folder: it names a child that would
// keep running and waits.
class CliCancel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "app/tools");
        fs::copy_file(TREVANIC_CLI, folder_ / "app/trevanic-cli");
        harness::writeFile(folder_ / "app/tools/avrdude.conf", "");
        harness::writeFile(folder_ / "app/tools/avrdude",
                           "#!/bin/sh\nsleep 300 &\necho \"child $!\"\nsleep 300\n");
        fs::permissions(folder_ / "app/tools/avrdude", fs::perms::owner_all);
        harness::writeIntelHex(folder_ / "blink.hex", RandomImage(256));
    }

    harness::TempDir folder_;
};

TEST_P(CliCancel, EndsTheToolAndItsChildThenExits130) {
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t cli =
        harness::detail::spawn({(folder_ / "app/trevanic-cli").string(), "flash", "--board", "uno", "--port",
                                "/dev/null", (folder_ / "blink.hex").string(), "--verbose"},
                               out[1], out[1]);
    close(out[1]);
    std::string output;
    pid_t child = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (child == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[512];
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            output.append(buffer, static_cast<std::size_t>(got));
            // The PID is parsed only once a newline follows "child ", so a number split across
            // reads ("child 12", then "34\n") is read whole as 1234.
            if (const auto at = output.find("child ");
                at != std::string::npos && output.find('\n', at) != std::string::npos)
                child = std::stoi(output.substr(at + 6));
        }
    }
    ASSERT_NE(child, 0) << output;

    // The program must turn the signal into a normal exit with 130 within 2.5 s, not die from it,
    // and the script's background sleep must be gone too.
    kill(cli, GetParam());
    int status = 0;
    const bool ended = harness::detail::waitFor(cli, 2500ms, status);
    if (!ended)
        kill(cli, SIGKILL);
    close(out[0]);
    ASSERT_TRUE(ended) << "still running 2.5 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of cancelling";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(ProcessGone(child)) << "the tool's child " << child << " outlived the run";
}

// sigabbrev_np gives "INT", "TERM" and "HUP", which become the instance names.
INSTANTIATE_TEST_SUITE_P(Signals, CliCancel, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(CliProgram, WithoutArgumentsGivesTheUsageOnStandardErrorAndCode2) {
    int out[2];
    int err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t cli = harness::detail::spawn({TREVANIC_CLI}, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    int status = 0;
    ASSERT_TRUE(harness::detail::waitFor(cli, 10s, status));
    char buffer[4096];
    // One read each is enough: stdout is expected empty, so the buffer holds only what stderr sent
    // when the usage text is checked.
    const ssize_t outBytes = read(out[0], buffer, sizeof buffer);
    const ssize_t errBytes = read(err[0], buffer, sizeof buffer);
    close(out[0]);
    close(err[0]);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(outBytes, 0);
    ASSERT_GT(errBytes, 0);
    EXPECT_TRUE(std::string(buffer, static_cast<std::size_t>(errBytes)).starts_with("Usage: trevanic-cli"));
}

} // namespace
