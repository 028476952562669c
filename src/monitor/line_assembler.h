// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// Whole lines out of bytes that arrive in pieces split anywhere: "\r\n", "\n" and a lone "\r" each
// end a line (a "\r\n" split between two pieces still ends only one). A line that never ends is
// cut at kMaxLineLength so that a board sending without line ends cannot fill the memory. The
// bytes stay as they came; decoding is the reader's business.
class LineAssembler {
public:
    static constexpr std::size_t kMaxLineLength = 4096;

    std::vector<std::string> Feed(std::string_view chunk);
    // The unfinished line, if any, as the last one (when the port closes).
    std::vector<std::string> Finish();

private:
    std::string line_;
    bool afterCarriageReturn_ = false; // a "\n" next belongs to the line already ended
};

} // namespace trevanic
