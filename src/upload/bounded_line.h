// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevanic {

// The line a tool is still writing. Only its start is kept, so a tool that never ends a line cannot
// make it grow without bound; every marker the parsers look for stands near the start.
class BoundedLine {
public:
    explicit BoundedLine(std::size_t capacity) : capacity_(capacity) { text_.reserve(capacity); }

    void Append(char c) {
        if (text_.size() < capacity_)
            text_ += c;
    }
    void Clear() { text_.clear(); }
    bool IsEmpty() const { return text_.empty(); }
    std::string_view Text() const { return text_; }

private:
    std::size_t capacity_;
    std::string text_;
};

// Both \n and \r end a line: tools rewrite their progress line with \r.
inline bool EndsLine(char c) {
    return c == '\n' || c == '\r';
}

} // namespace trevanic
