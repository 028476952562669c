// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace trevanic::cli {

// The text with every byte that is not part of valid UTF-8 written as \xHH, so that a tool's
// stray bytes reach a terminal or a JSON reader as something readable.
std::string WithInvalidUtf8Escaped(std::string_view text);

// Escapes a stream that comes in chunks split anywhere: a sequence cut at a chunk's end waits for
// the rest.
class Utf8Escaper {
public:
    std::string Feed(std::string_view chunk);
    // What is still held, escaped.
    std::string Finish();

private:
    std::string held_;
};

// A JSON string literal, quotes included, of text that is first made valid UTF-8 as above.
std::string JsonString(std::string_view text);

} // namespace trevanic::cli
