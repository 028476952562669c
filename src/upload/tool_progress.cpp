// SPDX-License-Identifier: MIT
#include "upload/tool_progress.h"

#include <algorithm>
#include <charconv>

namespace trevanic {

namespace {

constexpr std::size_t kKeptLineLength = 256;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string_view StageWord(Stage stage) {
    switch (stage) {
    case Stage::Starting:
        return "Starting";
    case Stage::Connecting:
        return "Connecting";
    case Stage::Reading:
        return "Reading";
    case Stage::Writing:
        return "Writing";
    case Stage::Verifying:
        return "Verifying";
    case Stage::Done:
        return "Done";
    }
    return {};
}

bool StageHasPercent(Stage stage) {
    return stage == Stage::Reading || stage == Stage::Writing || stage == Stage::Verifying;
}

// The whole percent written just before the '%' that ends `line`: "(10 %)" gives 10, "17.9%" 17,
// so the bar never shows more than was done.
int PercentBeforeSign(std::string_view line) {
    std::size_t end = line.size() - 1;
    while (end > 0 && line[end - 1] == ' ')
        --end;
    std::size_t start = end;
    while (start > 0 && ((line[start - 1] >= '0' && line[start - 1] <= '9') || line[start - 1] == '.'))
        --start;
    int percent = -1;
    std::from_chars(line.data() + start, line.data() + end, percent);
    return std::min(percent, 100);
}

} // namespace

std::string_view StageName(Stage stage) {
    return StageWord(stage);
}

std::string ProgressCaption(const Progress& progress) {
    std::string caption(StageWord(progress.stage));
    if (progress.stage == Stage::Writing && progress.file >= 2) {
        caption += ' ';
        caption += std::to_string(progress.file);
        if (progress.percent >= 0)
            caption += ':';
    }
    if (StageHasPercent(progress.stage) && progress.percent >= 0)
        caption += ' ' + std::to_string(progress.percent) + " %";
    return caption;
}

ToolOutputInterpreter::ToolOutputInterpreter(ToolKind tool, bool verifyRun)
    : tool_(tool), verifyRun_(verifyRun), line_(kKeptLineLength) {}

bool ToolOutputInterpreter::Feed(std::string_view chunk) {
    const Progress before = current_;
    for (const char c : chunk)
        Take(c);
    return current_ != before;
}

void ToolOutputInterpreter::Take(char c) {
    if (EndsLine(c)) {
        EndLine();
        return;
    }
    if (inBar_) {
        TakeBarCharacter(c);
        return;
    }
    line_.Append(c);
    if (tool_ == ToolKind::Avrdude) {
        // avrdude opens a bar with "Reading | " or "Writing | " and then adds one '#' per 2 %.
        if (c == ' ' && (line_.Text() == "Reading | " || line_.Text() == "Writing | "))
            StartBar(line_.Text());
    } else if (c == '%') {
        TakeEsptoolPercent();
    } else if ((c == '.' || c == '_') && current_.stage == Stage::Starting &&
               Contains(line_.Text(), "Connecting")) {
        Advance({Stage::Connecting});
    }
}

void ToolOutputInterpreter::StartBar(std::string_view header) {
    if (header.starts_with("Writing")) {
        barStage_ = Stage::Writing;
        wroteBar_ = true;
    } else {
        // A read after a write, or after avrdude announced the comparison, reads the flash back.
        const bool readsFlashBack =
            wroteBar_ || verifyAnnounced_ || (verifyRun_ && (readingBars_ > 0 || signatureRead_));
        barStage_ = readsFlashBack ? Stage::Verifying : Stage::Reading;
        ++readingBars_;
    }
    inBar_ = true;
    barHashes_ = 0;
    line_.Clear();
    Advance({barStage_, 0});
}

void ToolOutputInterpreter::TakeBarCharacter(char c) {
    switch (c) {
    case '#':
        ++barHashes_;
        Advance({barStage_, std::min(2 * barHashes_, 100)});
        break;
    case '-': // what a failing stage did not do
    case ' ':
        break;
    default: // the closing '|' or anything else ends the counting
        inBar_ = false;
        line_.Append(c);
        break;
    }
}

void ToolOutputInterpreter::TakeEsptoolPercent() {
    const std::string_view line = line_.Text();
    if (line.back() != '%' || !Contains(line, "Writing at"))
        return;
    const int percent = PercentBeforeSign(line);
    if (percent < 0)
        return;
    // esptool starts again at 0 % for every image; number the images instead of letting the bar
    // run backwards.
    int file = std::max(current_.file, 1);
    if (imageWritten_) {
        file = current_.file + 1;
        imageWritten_ = false;
    }
    Advance({Stage::Writing, percent, file});
}

void ToolOutputInterpreter::EndLine() {
    inBar_ = false;
    if (tool_ == ToolKind::Avrdude)
        EndAvrdudeLine(line_.Text());
    else
        EndEsptoolLine(line_.Text());
    line_.Clear();
}

void ToolOutputInterpreter::EndAvrdudeLine(std::string_view line) {
    // On a pseudo-terminal avrdude complains about TIOCMGET; that says nothing about the run.
    if (line.empty() || Contains(line, "TIOCMGET"))
        return;
    if (Contains(line, "done.  Thank you")) {
        Advance({Stage::Done, 100});
        return;
    }
    if (Contains(line, "verifying") && Contains(line, "memory against"))
        verifyAnnounced_ = true;
    if (Contains(line, "evice signature ="))
        signatureRead_ = true;
    Advance({Stage::Connecting});
}

void ToolOutputInterpreter::EndEsptoolLine(std::string_view line) {
    if (Contains(line, "Connecting"))
        Advance({Stage::Connecting});
    else if (line.starts_with("Wrote ") && Contains(line, " bytes")) {
        imageWritten_ = true;
        hashVerified_ = false; // each image is checked on its own; an earlier check says nothing
    } else if (Contains(line, "Hash of data verified"))
        hashVerified_ = true;
    else if (hashVerified_ && (Contains(line, "Leaving...") || Contains(line, "Hard resetting")))
        Advance({Stage::Done, 100});
}

// The bar only moves forward: no earlier stage, and within one stage and image no lower percent.
void ToolOutputInterpreter::Advance(const Progress& next) {
    if (next.stage < current_.stage)
        return;
    if (next.stage == current_.stage &&
        (next.file < current_.file || (next.file == current_.file && next.percent <= current_.percent)))
        return;
    current_ = next;
}

} // namespace trevanic
