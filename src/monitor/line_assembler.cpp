// SPDX-License-Identifier: MIT
#include "monitor/line_assembler.h"

namespace trevanic {

std::vector<std::string> LineAssembler::Feed(std::string_view chunk) {
    std::vector<std::string> lines;
    for (const char byte : chunk) {
        // The flag is cleared on every byte, so only the byte right after a "\r" can be swallowed.
        // "a\r\r\n" gives "a" and an empty line.
        const bool swallowed = afterCarriageReturn_ && byte == '\n';
        afterCarriageReturn_ = false;
        if (swallowed)
            continue;
        if (byte == '\r' || byte == '\n') {
            afterCarriageReturn_ = byte == '\r';
            // Empty lines are passed on too, so "\n\n" yields two empty strings.
            lines.push_back(std::move(line_));
            line_.clear();
            continue;
        }
        line_ += byte;
        // After a cut, the next byte starts a new line. A line end right after 4096 bytes
        // therefore adds an empty line.
        if (line_.size() >= kMaxLineLength) {
            lines.push_back(std::move(line_));
            line_.clear();
        }
    }
    return lines;
}

std::vector<std::string> LineAssembler::Finish() {
    afterCarriageReturn_ = false;
    if (line_.empty())
        return {};
    std::vector<std::string> lines{std::move(line_)};
    line_.clear();
    return lines;
}

} // namespace trevanic
