// SPDX-License-Identifier: MIT
// Who else has the port open, as the explanation of a silent or busy board names it.
#include "posix/linux_system_facts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevanic::posix {
namespace {

namespace fs = std::filesystem;

// A process that is no child of this one (it leaves by a double fork, as a program the user
// started elsewhere would be) and holds `path` open, and a pseudo-terminal's master too when asked.
// Its pid, once it holds them.
pid_t StartStranger(const std::string& path, bool holdPseudoTerminal, const fs::path& pidFile) {
    const pid_t first = ::fork();
    if (first == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int master = holdPseudoTerminal ? ::posix_openpt(O_RDWR | O_NOCTTY) : -1;
        const int held = ::open(path.c_str(), O_RDONLY | O_NOCTTY);
        (void)master;
        (void)held;
        std::ofstream(pidFile) << ::getpid() << "\n";
        ::pause();
        ::_exit(0);
    }
    ::waitpid(first, nullptr, 0);
    for (int i = 0; i < 500; ++i) {
        std::ifstream read(pidFile);
        pid_t pid = 0;
        if (read >> pid)
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

class PortHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Orphans go to init, not to this process, whatever a runner in it asked for.
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        folder = fs::temp_directory_path() / ("port-holder-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        port = (folder / "ttyFAKE").string();
        std::ofstream(port) << "";
    }
    void TearDown() override {
        if (stranger > 0)
            ::kill(stranger, SIGKILL);
        fs::remove_all(folder);
    }

    fs::path folder;
    std::string port;
    pid_t stranger = 0;
    LinuxSystemFacts facts;
};

TEST_F(PortHolderTest, NamesAnotherProgramThatHoldsThePort) {
    EXPECT_EQ(facts.PortHolder(port), "");
    stranger = StartStranger(port, false, folder / "pid");
    ASSERT_GT(stranger, 0);
    EXPECT_EQ(facts.PortHolder(port), "posix_tests (process " + std::to_string(stranger) + ")");
}

// The process at the far end of a pseudo-terminal (a simulated board, socat) is the board.
TEST_F(PortHolderTest, TheFarEndOfAPseudoTerminalIsNoOtherProgram) {
    stranger = StartStranger(port, true, folder / "pid");
    ASSERT_GT(stranger, 0);
    EXPECT_EQ(facts.PortHolder(port), "");
}

// This program's own tool has the port open while it waits for the board.
TEST_F(PortHolderTest, ThisProgramsOwnChildIsNoOtherProgram) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int held = ::open(port.c_str(), O_RDONLY);
        (void)held;
        ::pause();
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(facts.PortHolder(port), "");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace
} // namespace trevanic::posix
