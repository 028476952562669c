// SPDX-License-Identifier: MIT
#include "cli/text_escape.h"

#include <gtest/gtest.h>

namespace trevanic::cli {
namespace {

TEST(TextEscape, WritesEveryByteOutsideValidUtf8AsHex) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x94\xA5", "\xF0\x9F\x94\xA5"},
        {"a\xFF"
         "b",
         "a\\xFFb"},
        {"\xC3", "\\xC3"},                            // cut short at the end
        {"\xC3(", "\\xC3("},                          // a lead byte without its continuation
        {"\xC0\xAF", "\\xC0\\xAF"},                   // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // beyond U+10FFFF
        {"\x80", "\\x80"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(WithInvalidUtf8Escaped(text), escaped) << escaped;
}

// Utf8Escaper holds an unfinished sequence back between Feed calls: "caf\xC3" yields only "caf",
// and \xC3 comes out whole with the next chunk once \xA9 completes it.
TEST(TextEscape, KeepsASequenceCutBetweenChunks) {
    Utf8Escaper escaper;
    EXPECT_EQ(escaper.Feed("caf\xC3"), "caf");
    EXPECT_EQ(escaper.Feed("\xA9 \xE2\x82"), "\xC3\xA9 ");
    EXPECT_EQ(escaper.Feed("\xAC!"), "\xE2\x82\xAC!");
    EXPECT_EQ(escaper.Feed("\xFF"), "\\xFF");
    EXPECT_EQ(escaper.Feed("\xF0\x9F"), "");
    // Finish escapes whatever is still held, one byte at a time, because nothing can complete it
    // any more.
    EXPECT_EQ(escaper.Finish(), "\\xF0\\x9F");
}

// Quotes, backslashes and control bytes, 0x7F included, get JSON escapes; an invalid byte is first
// written as the text \xFF, whose backslash is then escaped in turn.
TEST(TextEscape, MakesAJsonStringOfAnyBytes) {
    EXPECT_EQ(JsonString("say \"hi\"\\\n\t\x01\x7F"), R"("say \"hi\"\\\n\t\u0001\u007F")");
    EXPECT_EQ(JsonString("\xFF"), R"("\\xFF")");
}

} // namespace
} // namespace trevanic::cli
