// SPDX-License-Identifier: MIT
// The runner with stand-in tools: what a tool is given, what comes back and when, and how a
// cancel ends a tool together with what it started.
#include "win32/job_process_runner.h"

#include "upload/command_builder.h"
#include "win32/utf.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace trevanic::win32 {
namespace {

using testing::PumpUntil;
using testing::ToolRecord;

// Hears a run as the presenter would, and notes whether anything came while Start ran.
class RecordingListener : public ToolRunListener {
public:
    // insideStart is true only while Start is running, so heardDuringStart catches any callback
    // made from inside Start rather than later from the message loop.
    void ToolOutput(std::string_view chunk) override {
        heardDuringStart |= insideStart;
        chunks.emplace_back(chunk);
        output.append(chunk);
        // The time of the first chunk is compared with endedAt to show that output arrived while
        // the tool was still running.
        if (chunks.size() == 1)
            firstOutputAt = GetTickCount64();
    }
    void ToolEnded(const RunResult& runResult) override {
        heardDuringStart |= insideStart;
        ++endings;
        result = runResult;
        endedAt = GetTickCount64();
    }

    std::vector<std::string> chunks;
    std::string output;
    std::optional<RunResult> result;
    int endings = 0;
    bool insideStart = false;
    bool heardDuringStart = false;
    ULONGLONG firstOutputAt = 0;
    ULONGLONG endedAt = 0;
};

// The process id a stand-in tool names after the given word ("sleeping 42", "child 42").
DWORD NamedProcessId(const std::string& output, const std::string& word) {
    // For example, in "sleeping 42\n" with the word "sleeping", stoul starts after "sleeping " and
    // stops at the newline, giving 42. It returns 0 while the word has not yet appeared.
    const auto at = output.find(word + " ");
    return at == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(output.substr(at + word.size() + 1)));
}

Command ToolCommand(const std::string& tool, const std::vector<std::string>& arguments = {}) {
    // The tool's path leads the list with its second field set to true. Each following argument is
    // given only its text.
    std::vector<Argument> list{{{Narrow(testing::StandInTool(tool).wstring()), true}}};
    for (const auto& argument : arguments)
        list.push_back({{argument}});
    return Command(std::move(list));
}

class JobProcessRunnerTest : public ::testing::Test {
protected:
    // The runner's tools inherit this process's environment. Each test therefore starts with exit
    // code 0, and passing null deletes the window variable.
    void SetUp() override {
        SetEnvironmentVariableW(L"TREVANIC_TOOL_LOG", log.c_str());
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", L"0");
        SetEnvironmentVariableW(L"TREVANIC_TOOL_WINDOW", nullptr);
    }

    static void SetExitCode(int code) {
        SetEnvironmentVariableW(L"TREVANIC_TOOL_EXIT", std::to_wstring(code).c_str());
    }

    // Uses board index 2 and a firmware folder whose name contains a space, so quoting is always
    // exercised.
    Command EsptoolCommand(const std::string& port, const std::string& address) const {
        return BuildCommand({2, port, R"(C:\my fw)", "master_v2.bin", address}, Platform::Windows,
                            ToolsFolderPaths(2, app.Utf8(), Platform::Windows));
    }

    // Gives a fresh listener for each run and wraps Start with insideStart, so any callback made
    // synchronously is caught.
    void Start(const Command& command) {
        listener = RecordingListener();
        listener.insideStart = true;
        runner.Start(command, listener);
        listener.insideStart = false;
    }

    RunResult Run(const Command& command) {
        Start(command);
        // If the run never ends, a CouldNotStart result with reason "never ended" is returned, so
        // callers still have a value to check.
        EXPECT_TRUE(PumpUntil([&] { return listener.result.has_value(); })) << "the run never ended";
        EXPECT_FALSE(listener.heardDuringStart);
        return listener.result.value_or(RunResult::CouldNotStart("never ended"));
    }

    DWORD WaitForProcessNamed(const std::string& word) {
        PumpUntil([&] { return NamedProcessId(listener.output, word) != 0; });
        // Returns 0 if the word never appears before PumpUntil gives up.
        return NamedProcessId(listener.output, word);
    }

    testing::ScratchFolder app;
    // Members are built in the order they are declared, so app already exists when log is built
    // from app.Path().
    std::filesystem::path log = app.Path() / L"tool.log";
    JobProcessRunner runner{GetModuleHandleW(nullptr)};
    RecordingListener listener;
};

TEST_F(JobProcessRunnerTest, ReturnsTheToolsExitCodeAsASignedNumber) {
    testing::InstallRecordingTool(app.Path(), "tools\\esptool.exe");
    // A code in the system's error range is classed as Crashed but still reported in exitStatus.
    // Codes 255 and −1 come back as they were set.
    const struct {
        int code;
        RunResult::Ending ending;
    } cases[] = {
        {0, RunResult::Ending::Exited},
        {1, RunResult::Ending::Exited},
        {255, RunResult::Ending::Exited},
        {-1, RunResult::Ending::Exited},
        // The system's error range names a crash, here an access violation.
        {-1073741819, RunResult::Ending::Crashed},
    };
    for (const auto& c : cases) {
        SetExitCode(c.code);
        const RunResult result = Run(EsptoolCommand("COM3", "0x1000"));
        EXPECT_EQ(result.ending, c.ending) << c.code << ": " << result.reason;
        EXPECT_EQ(result.exitStatus, c.code);
        // Each run must report exactly one ending, whatever the exit code.
        EXPECT_EQ(listener.endings, 1);
    }
}

TEST_F(JobProcessRunnerTest, PassesTheCommandLineUnchangedWithPipesInsteadOfAConsole) {
    testing::InstallRecordingTool(app.Path(), "tools\\esptool.exe");
    // The port tries to add an option and the address tries to close a quote. The tool must record
    // exactly the rendered line, and the same argument split the Command intended.
    const Command command = EsptoolCommand("COM3 --after no_reset", "0x1000\" & calc");
    ASSERT_EQ(Run(command).ending, RunResult::Ending::Exited);

    ToolRecord record;
    ASSERT_TRUE(testing::ReadToolRecord(log, record));
    EXPECT_EQ(record.commandLine, command.WindowsCommandLine());
    std::vector<std::string> intended{command.Program()};
    for (const auto& argument : command.Arguments())
        intended.push_back(argument);
    EXPECT_EQ(record.arguments, intended); // as the tool's own runtime splits it
    // The tool records facts about what it was given: colour off, unbuffered output and an empty
    // standard input must each read "1".
    EXPECT_EQ(record.facts["no_color"], "1");
    EXPECT_EQ(record.facts["python_unbuffered"], "1");
    EXPECT_EQ(record.facts["input_empty"], "1");
    EXPECT_EQ(listener.output, "recorded\n") << "standard error reaches the listener";
}

TEST_F(JobProcessRunnerTest, FindsToolsNamedWithoutTheirExtension) {
    testing::InstallRecordingTool(app.Path(), "tools\\avrdude.exe");
    testing::InstallRecordingTool(app.Path(), "tools\\python3\\python3.exe");
    for (const int board : {0, 1}) {
        // The log is removed first, so finding it again proves this board's tool ran. Setting the
        // exit code to board + 1 tells the two runs apart.
        std::filesystem::remove(log);
        SetExitCode(board + 1);
        const Command command = BuildCommand({board, "COM3", "C:\\fw", "blink.hex", ""}, Platform::Windows,
                                             ToolsFolderPaths(board, app.Utf8(), Platform::Windows));
        const RunResult result = Run(command);
        EXPECT_EQ(result.ending, RunResult::Ending::Exited) << "board " << board << ": " << result.reason;
        EXPECT_EQ(result.exitStatus, board + 1);
        ToolRecord record;
        EXPECT_TRUE(testing::ReadToolRecord(log, record)) << "board " << board;
    }
}

TEST_F(JobProcessRunnerTest, AMissingToolCouldNotStartAndSaysWhyFromTheMessageLoop) {
    const RunResult result = Run(EsptoolCommand("COM3", "0x1000"));
    EXPECT_EQ(result.ending, RunResult::Ending::CouldNotStart);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(listener.endings, 1);
    // No tool is installed, so nothing ran and no log exists. The ending still comes once, and Run
    // checks that it did not come from inside Start.
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(JobProcessRunnerTest, ACommandLineLongerThanWindowsTakesIsRefusedNotCut) {
    testing::InstallRecordingTool(app.Path(), "tools\\esptool.exe");
    // An address of 40000 characters pushes the line past kMaxCommandLineCharacters. The reason
    // must name both the line's length and 32766.
    const Command command = EsptoolCommand("COM3", std::string(40000, '1'));
    ASSERT_GT(command.WindowsCommandLine().size(), kMaxCommandLineCharacters);
    const RunResult result = Run(command);
    EXPECT_EQ(result.ending, RunResult::Ending::CouldNotStart);
    EXPECT_NE(result.reason.find(std::to_string(command.WindowsCommandLine().size())), std::string::npos)
        << result.reason;
    EXPECT_NE(result.reason.find("32766"), std::string::npos) << result.reason;
    EXPECT_FALSE(std::filesystem::exists(log)) << "the tool ran with a cut command line";
}

TEST_F(JobProcessRunnerTest, OutputArrivesInPiecesWhileTheToolRuns) {
    // The argument "3" comes back as the exit status 3.
    const RunResult result = Run(ToolCommand("slow_printing_tool", {"3"}));
    EXPECT_EQ(result.ending, RunResult::Ending::Exited);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(listener.output, "Writing | ##### | 100%\n");
    // At least 3 chunks, and at least 300 ms between the first output and the ending, show that
    // the output was streamed.
    EXPECT_GE(listener.chunks.size(), 3u) << "the output came in one piece at the end";
    EXPECT_GE(listener.endedAt - listener.firstOutputAt, 300u) << "the first mark came only at the end";
}

// Cancel, the ends of a run and a second Start are the contract's (runner_contract_test); here:
// the runner takes the next run after one it waited for.
TEST_F(JobProcessRunnerTest, ARunAfterCancelAndWaitRunsNormally) {
    // Waiting until the tool prints "child" and an id means the child process exists before the
    // cancel.
    Start(ToolCommand("parent_tool"));
    ASSERT_NE(WaitForProcessNamed("child"), 0u) << listener.output;
    // Right after CancelAndWait returns, the runner must report that no run is active, and the
    // next Start must run normally to a clean exit.
    runner.CancelAndWait();
    EXPECT_FALSE(runner.IsRunning());
    const RunResult next = Run(ToolCommand("slow_printing_tool", {"0"}));
    EXPECT_TRUE(next.ExitedCleanly()) << next.reason;
}

} // namespace
} // namespace trevanic::win32
