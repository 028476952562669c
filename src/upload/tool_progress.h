// SPDX-License-Identifier: MIT
#pragma once

#include "upload/bounded_line.h"
#include "upload/tool_kind.h"

#include <string>
#include <string_view>

namespace trevanic {

enum class Stage { Starting, Connecting, Reading, Writing, Verifying, Done };

struct Progress {
    Stage stage = Stage::Starting;
    int percent = -1; // 0..100 within the stage, -1 when the stage has no percent (yet)
    int file = 0;     // esptool: 1-based number of the image being written, 0 when none
    bool operator==(const Progress&) const = default;
};

// The stage's word as the status shows it: "Connecting", "Writing".
std::string_view StageName(Stage stage);

// The status text for a progress, short enough for the status label: "Connecting", "Writing 42 %",
// "Writing 2: 42 %" for esptool's second and later images (the image's number, short enough for
// the label at 100 % and image 9), "Done".
std::string ProgressCaption(const Progress& progress);

// Follows one tool run's stage and percent from its raw output, fed in chunks split anywhere.
// Only the line still being written is kept, so any amount of output costs the same memory.
class ToolOutputInterpreter {
public:
    // verifyRun: the run only reads the flash back and compares (avrdude -Uflash:v:...), so its
    // flash-reading bar is the Verifying stage.
    explicit ToolOutputInterpreter(ToolKind tool, bool verifyRun = false);

    // True when Current() changed.
    bool Feed(std::string_view chunk);
    const Progress& Current() const { return current_; }

private:
    void Take(char c);
    void TakeBarCharacter(char c);
    void EndLine();
    void EndAvrdudeLine(std::string_view line);
    void EndEsptoolLine(std::string_view line);
    void StartBar(std::string_view header);
    void TakeEsptoolPercent();
    void Advance(const Progress& next);

    ToolKind tool_;
    bool verifyRun_;
    Progress current_;
    BoundedLine line_;

    // avrdude: the open `#` bar and what came before it.
    bool inBar_ = false;
    Stage barStage_ = Stage::Reading;
    int barHashes_ = 0;
    bool wroteBar_ = false;
    bool verifyAnnounced_ = false;
    bool signatureRead_ = false;
    int readingBars_ = 0;

    // esptool: a finished image, so the next percent belongs to the next one.
    bool imageWritten_ = false;
    bool hashVerified_ = false;
};

} // namespace trevanic
