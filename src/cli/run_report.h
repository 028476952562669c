// SPDX-License-Identifier: MIT
#pragma once

#include "cli/exit_codes.h"
#include "cli/text_escape.h"
#include "upload/finding.h"
#include "upload/upload_run.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trevanic::cli {

struct ReportStyle {
    bool json = false;     // JSON lines on standard output, nothing else there
    bool verbose = false;  // the tool's output and the program's notes on standard error too
    bool terminal = false; // standard error is a terminal: one progress line rewrites itself
};

// Says what an upload does as it goes, for a person or, with --json, for a script: the findings,
// the stage and percent, the cause as soon as it is known, then the verdict. Standard output gets
// the verdict (or only JSON); standard error the rest. The log gets the notes and the tool's
// output as they are.
class RunReport final : public UploadRunObserver {
public:
    RunReport(std::ostream& out, std::ostream& err, ReportStyle style, std::ostream* log = nullptr);

    void Findings(const std::vector<Finding>& findings, bool force);

    void RunNote(const std::string& text) override;
    void RunOutput(std::string_view chunk) override;
    void RunProgress(const Progress& progress) override;
    void RunCause(const std::optional<Diagnosis>& cause) override;
    void RunFinished(const RunOutcome& outcome) override;

    bool HasOutcome() const { return outcome_.has_value(); }
    const std::optional<RunOutcome>& Outcome() const { return outcome_; }

    // The verdict lines; each returns the program's exit code.
    int Verdict(const RunOutcome& outcome);
    int Stopped(const Finding& blocking);
    int CancelledBeforeStart();
    // The check command's own ending: the first blocking finding, or none.
    int ChecksDone(const std::optional<Finding>& blocking);

private:
    void EndProgressLine();
    void Json(const std::string& members);

    std::ostream& out_;
    std::ostream& err_;
    ReportStyle style_;
    std::ostream* log_;
    std::optional<Stage> stage_;
    int percent_ = -1;
    bool progressLineOpen_ = false;
    Utf8Escaper screenOutput_;
    std::optional<RunOutcome> outcome_;
};

// The code a run ends the program with.
int ExitCodeOf(const RunOutcome& outcome);

} // namespace trevanic::cli
