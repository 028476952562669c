// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

// How the check for the firmware's start ended.
struct ExpectResult {
    bool found = false;
    std::string text;
    double seconds = 0;      // when found: since the port opened; else the time limit
    double limitSeconds = 0; // the time limit it was given

    bool operator==(const ExpectResult&) const = default;
};

// Watches what a board sends for a text, within a time limit counted from the port's opening.
// The text may arrive split across pieces and lines; it is compared byte for byte, so a text with
// letters beyond ASCII matches the board's UTF-8.
class ExpectCheck {
public:
    ExpectCheck(std::string text, double limitSeconds);

    // Bytes that arrived secondsSinceOpen after the port opened. The result once the text is
    // seen within the limit, or once bytes come after it; nothing while still waiting, and
    // nothing more after a result.
    std::optional<ExpectResult> Feed(std::string_view bytes, double secondsSinceOpen);
    // The time limit ran out (or the port went away) without the text.
    std::optional<ExpectResult> GiveUp();

    bool Decided() const { return decided_; }
    const std::string& Text() const { return text_; }
    double LimitSeconds() const { return limitSeconds_; }

private:
    std::string text_;
    double limitSeconds_;
    std::string tail_; // the last bytes seen, enough to hold all but one byte of the text
    bool decided_ = false;
};

// When to give up: a little after the limit, so that bytes that arrived just before it, still on
// their way through the event loop, count.
std::chrono::milliseconds ExpectAlarmDelay(double limitSeconds);

// "Started: found "…" after 1.3 s" / "Not started: "…" not seen within 10 s".
std::string ExpectSentence(const ExpectResult& result);

// Seconds as the sentences write them: one decimal, without a trailing ".0".
std::string SecondsText(double seconds);

} // namespace trevanic
