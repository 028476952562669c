// SPDX-License-Identifier: MIT
#include "win32/console_process_runner.h"

#include "upload/command_builder.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

namespace trevanic::win32 {
namespace {

using testing::ToolRecord;

class ConsoleProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"TREVANIC_TOOL_LOG", log.c_str());
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", L"0");
        SetEnvironmentVariableW(L"TREVANIC_TOOL_WINDOW", nullptr);
    }

    static void SetExitCode(int code) {
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", std::to_wstring(code).c_str());
    }

    Command EsptoolCommand(const std::string& port, const std::string& address) const {
        return BuildCommand({2, app.Utf8(), port, R"(C:\my fw)", "master_v2.bin", address},
                            Platform::Windows);
    }

    testing::ScratchFolder app;
    std::filesystem::path log = app.Path() / L"tool.log";
    ConsoleProcessRunner runner;
};

TEST_F(ConsoleProcessRunnerTest, ReturnsTheToolsExitCodeAsASignedNumber) {
    testing::InstallRecordingTool(app.Path(), "tools\\esptool.exe");
    for (const int code : {0, 1, 2, 255, -1, -1073741819}) {
        SetExitCode(code);
        const RunResult result = runner.Run(EsptoolCommand("COM3", "0x1000"));
        EXPECT_EQ(result.ending, RunResult::Ending::Exited) << result.reason;
        EXPECT_EQ(result.exitStatus, code);
    }
}

TEST_F(ConsoleProcessRunnerTest, PassesTheCommandLineUnchangedToANewVisibleConsole) {
    testing::InstallRecordingTool(app.Path(), "tools\\esptool.exe");
    const Command command = EsptoolCommand("COM3 --after no_reset", "0x1000\" & calc");
    ASSERT_EQ(runner.Run(command).ending, RunResult::Ending::Exited);

    ToolRecord record;
    ASSERT_TRUE(testing::ReadToolRecord(log, record));
    EXPECT_EQ(record.commandLine, command.WindowsCommandLine());
    std::vector<std::string> intended{command.Program()};
    for (const auto& argument : command.Arguments())
        intended.push_back(argument);
    EXPECT_EQ(record.arguments, intended); // as the tool's own runtime splits it
    EXPECT_EQ(record.facts["shownormal"], "1");
    EXPECT_EQ(record.facts["console"], "1");
}

TEST_F(ConsoleProcessRunnerTest, FindsToolsNamedWithoutTheirExtension) {
    testing::InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    testing::InstallRecordingTool(app.Path(), "tools\\python3\\python3.exe");
    for (const int board : {0, 1}) {
        std::filesystem::remove(log);
        SetExitCode(board + 1);
        const Command command =
            BuildCommand({board, app.Utf8(), "COM3", "C:\\fw", "blink.hex", ""}, Platform::Windows);
        const RunResult result = runner.Run(command);
        EXPECT_EQ(result.ending, RunResult::Ending::Exited) << "board " << board << ": " << result.reason;
        EXPECT_EQ(result.exitStatus, board + 1);
        ToolRecord record;
        EXPECT_TRUE(testing::ReadToolRecord(log, record)) << "board " << board;
    }
}

TEST_F(ConsoleProcessRunnerTest, AToolThatIsMissingCouldNotStartAndSaysWhy) {
    const RunResult result = runner.Run(EsptoolCommand("COM3", "0x1000"));
    EXPECT_EQ(result.ending, RunResult::Ending::CouldNotStart);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(std::filesystem::exists(log));
}

} // namespace
} // namespace trevanic::win32
