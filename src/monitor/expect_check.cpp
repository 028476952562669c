// SPDX-License-Identifier: MIT
#include "monitor/expect_check.h"

#include <cmath>
#include <cstdio>

namespace trevanic {

// Only the text and the limit are fixed here; the tail and the decided flag start empty and false.
ExpectCheck::ExpectCheck(std::string text, double limitSeconds)
    : text_(std::move(text)), limitSeconds_(limitSeconds) {}

// Each piece is appended to the kept tail and the whole tail is searched, so a text split over
// pieces is still found. For example, with "READY", feeding "xxREA" keeps "xREA", and a later "DY"
// makes "xREADY", which matches.
std::optional<ExpectResult> ExpectCheck::Feed(std::string_view bytes, double secondsSinceOpen) {
    if (decided_)
        return std::nullopt;
    // The time is checked before the bytes are looked at, so a piece that comes after the limit
    // ends the check as not found even when it holds the text.
    if (secondsSinceOpen > limitSeconds_)
        return GiveUp(); // late bytes do not count, even if they hold the text
    tail_ += bytes;
    if (tail_.find(text_) != std::string::npos) {
        decided_ = true;
        return ExpectResult{true, text_, secondsSinceOpen, limitSeconds_};
    }
    // Keeping one byte fewer than the text is enough: a whole match would already have been found,
    // so only a started prefix can still complete. For a 5-byte text, at most the last 4 bytes are
    // kept.
    const std::size_t keep = text_.empty() ? 0 : text_.size() - 1;
    if (tail_.size() > keep)
        tail_.erase(0, tail_.size() - keep);
    return std::nullopt;
}

std::optional<ExpectResult> ExpectCheck::GiveUp() {
    if (decided_)
        return std::nullopt;
    decided_ = true;
    // A result that was not found reports the limit in both time fields.
    return ExpectResult{false, text_, limitSeconds_, limitSeconds_};
}

std::chrono::milliseconds ExpectAlarmDelay(double limitSeconds) {
    // Rounds up to whole milliseconds, then adds a 20 ms margin: 2.5 s gives 2520 ms, and 0.0004 s
    // gives 21 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(limitSeconds * 1000)) + 20);
}

std::string SecondsText(double seconds) {
    // Rounds to tenths first, so 9.96 becomes 10.0 and prints as "10", while 1.34 prints as "1.3".
    const double tenths = std::round(seconds * 10) / 10;
    char text[32];
    if (tenths == std::floor(tenths))
        std::snprintf(text, sizeof text, "%.0f", tenths);
    else
        std::snprintf(text, sizeof text, "%.1f", tenths);
    return text;
}

std::string ExpectSentence(const ExpectResult& result) {
    const std::string quoted = "\"" + result.text + "\"";
    if (result.found)
        return "Started: found " + quoted + " after " + SecondsText(result.seconds) + " s";
    return "Not started: " + quoted + " not seen within " + SecondsText(result.limitSeconds) + " s";
}

} // namespace trevanic
