// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"
#include "upload/diagnosis.h"
#include "upload/finding.h"
#include "upload/firmware_checks.h"
#include "upload/process_runner.h"
#include "upload/system_facts.h"
#include "upload/tool_locator.h"
#include "upload/tool_paths.h"
#include "upload/tool_progress.h"
#include "upload/upload_request.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// What one upload is asked to do.
struct UploadOrder {
    UploadRequest request; // the port as a device path
    std::string applicationFolder;
    Platform platform = Platform::Posix;
    bool verify = false; // Uno/Nano: read the flash back after a good write and compare
};

enum class RunVerdict { Ok, Failed, Cancelled, NoVerdict };

struct RunOutcome {
    RunVerdict verdict = RunVerdict::NoVerdict;
    std::optional<Diagnosis> cause; // why it failed; none for a clean run or a cancel
    // What a verdict that is no failure must still say: a write not read back, an empty file, a
    // cancel that may have left part of a program.
    std::optional<Diagnosis> caveat;
    RunResult ending;      // of the last tool that ran
    bool readBack = false; // the flash was read back and matched the file
};

// What an upload tells the one who shows it. Every call comes from the event loop.
class UploadRunObserver {
public:
    virtual ~UploadRunObserver() = default;
    // A line of the program's own for the log: a command line, a closing note.
    virtual void RunNote(const std::string& text) = 0;
    // The tool's raw output.
    virtual void RunOutput(std::string_view chunk) = 0;
    virtual void RunProgress(const Progress& progress) = 0;
    // The cause as it stands: a provisional one while the tool retries, a firm one, or none when
    // a clean exit withdrew the one named before.
    virtual void RunCause(const std::optional<Diagnosis>& cause) = 0;
    // The last call of a run.
    virtual void RunFinished(const RunOutcome& outcome) = 0;
};

struct RunServices {
    ProcessRunner& runner;
    SystemFacts& system;
    ToolProbe& tools;
    // The ports that exist now, by the names the user knows; asked only when a failure needs them.
    std::function<std::vector<std::string>()> portNames;
};

// One upload from the press to the verdict: the tool search, the checks before the run, the
// board's command, the optional read-back, what the output says, the closing notes and the
// verdict. It decides; whoever owns it shows what it reports.
class UploadRun final : public ToolRunListener {
public:
    UploadRun(const RunServices& services, UploadRunObserver& observer, UploadOrder order);

    // The board's command with the tools found now, and what the checks found before the board
    // is touched. Nothing starts yet.
    const std::string& CommandLine() const { return commandLine_; }
    const std::vector<Finding>& Findings() const { return findings_; }

    // Runs the board's command; a tool that cannot start ends the run as any other ending does.
    void Start();
    void Cancel();
    // As the program closes: the tool is ended and waited for; nothing more is reported.
    void CancelAndWait();
    // The read-back is decided when the write ends, so a change during the write still counts.
    void SetVerify(bool verify) { order_.verify = verify; }

    bool IsRunning() const { return phase_ != Phase::Idle; }
    bool CancelRequested() const { return cancelRequested_; }

    void ToolOutput(std::string_view chunk) override;
    void ToolEnded(const RunResult& result) override;

private:
    enum class Phase { Idle, Writing, ReadingBack };

    void Prepare();
    void StartTool(Phase phase, const Command& command);
    DiagnosisContext ContextForDiagnosis();
    void Finish(const RunResult& last);
    RunOutcome OutcomeOf(const RunResult& last, Phase phase);
    void AddClosingNotes(const RunResult& last, Phase phase);

    ProcessRunner& runner_;
    SystemFacts& system_;
    ToolProbe& tools_;
    std::function<std::vector<std::string>()> portNames_;
    UploadRunObserver& observer_;
    UploadOrder order_;

    ToolPaths toolsUsed_;
    Command command_;
    std::string commandLine_;
    std::vector<Finding> findings_;
    FirmwareFacts facts_;

    Phase phase_ = Phase::Idle;
    bool cancelRequested_ = false;
    std::optional<ToolOutputInterpreter> progress_;
    std::optional<DiagnosisWatcher> diagnosis_;
    std::optional<Diagnosis> shownCause_; // what the observer was told last
    bool attemptsWithdrawn_ = false;      // the write got over a retry warning
    bool toolSawEmptyFile_ = false;
};

} // namespace trevanic
