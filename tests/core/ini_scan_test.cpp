// SPDX-License-Identifier: MIT
#include "settings/ini_scan.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

using Kind = IniValue::Kind;

// The expected value for plain text, with an empty list.
IniValue Text(std::string text) {
    return {Kind::Text, std::move(text), {}};
}

// The written forms are those QSettings writes (or reads) for these values.
TEST(DecodeIniValue, UndoesTheEscapingQSettingsWrites) {
    // The rows show these rules. Backslash escapes follow C, with octal digits after "\", and "\x"
    // takes hex digits up to the first non-hex character. A code point above 0xFF comes out UTF-8
    // encoded. Unknown escapes, a trailing lone backslash and an unclosed quote are dropped. A
    // leading "@@" loses one "@", while a lone "@" before text that is not a type stays. Quoted
    // text keeps commas and spaces, and unquoted text is trimmed. Unquoted commas make a List.
    // @ByteArray, @Invalid and other @Type(...) forms each get their own kind.
    const struct {
        const char* written;
        IniValue value;
    } cases[] = {
        {"blink.hex", Text("blink.hex")},
        {"my fw \\\"v2\\\" a\\\\b.hex", Text("my fw \"v2\" a\\b.hex")},
        {"@@@home/user", Text("@@home/user")},
        {"@@home/user", Text("@home/user")},
        {"@home/user", Text("@home/user")},
        {"\"a,b;c=d  \"", Text("a,b;c=d  ")},
        {"\" lead\"", Text(" lead")},
        {"  spaced out  ", Text("spaced out")},
        {"tab\\there\\n\\r\\a\\b\\f\\v\\?\\'", Text("tab\there\n\r\a\b\f\v?'")},
        {"ctl\\x1\\x31 end", Text("ctl\x01"
                                  "1 end")},
        {"\\0\\x30", Text(std::string("\0"
                                      "0",
                                      2))},
        {"\\101\\x20", Text("A ")}, // octal, and an escaped space that stays at the end
        {"\\x263a", Text("\xE2\x98\xBA")},
        {"caf\xC3\xA9", Text("caf\xC3\xA9")},
        {"\\q\\xg", Text("g")}, // unknown escapes are dropped
        {"end\\", Text("end")},
        {"\"open", Text("open")},
        {"", Text("")},
        {"a, b ,c", {Kind::List, {}, {"a", "b", "c"}}},
        {"\"a,b\", @@x", {Kind::List, {}, {"a,b", "@x"}}},
        {"@ByteArray(\\x1raw)", {Kind::Bytes, "\x01raw", {}}},
        {"@Invalid()", {Kind::Invalid, {}, {}}},
        {"@Rect(0 0 10 20)", {Kind::Typed, "@Rect(0 0 10 20)", {}}},
    };
    // The "\\0\\x30" row builds its expected string with an explicit length of 2, because the
    // decoded zero byte would otherwise end a C string literal and the row would test nothing.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeIniValue(c.written), c.value) << c.written;
}

// Keys use percent escapes: %XX is a code point written out as UTF-8, so "%E9" becomes two bytes,
// and %UXXXX is a code point as well. A backslash becomes the group separator '/'. A "%" without
// valid hex after it, as in "100%" and "%zz", stays as written.
TEST(DecodeIniKey, UndoesTheEscapingOfKeysAndGroups) {
    const struct {
        const char* written;
        const char* key;
    } cases[] = {
        {"Form1.Top", "Form1.Top"}, {"a%20b", "a b"}, {"%U263A", "\xE2\x98\xBA"}, {"sub\\key", "sub/key"},
        {"100%", "100%"},           {"%zz", "%zz"},   {"%E9", "\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeIniKey(c.written), c.key) << c.written;
}

// An open quote or trailing backslash ends at its own line break instead of swallowing the lines
// after it, and runsOn reports that this happened. Keys become "Group/key". General in any case
// gives no prefix, while %General gives a literal "General" group. A repeated key replaces the
// earlier value in its first position, as the reopened [P] shows. Lines without '=', with an empty
// key, or starting with ';' or '#' are skipped, and so are a value's trailing "; comment" and the
// CR of a CRLF.
TEST(ScanIni, ReadsEveryLineOnItsOwnAndTellsWhenALineRunsOn) {
    using Entries = std::vector<IniEntry>;
    const struct {
        const char* name;
        std::string text;
        bool runsOn;
        Entries entries;
    } cases[] = {
        {"clean",
         "[Properties]\nPath=/home/me/fw\nFile=blink.hex\n",
         false,
         {{"Properties/Path", Text("/home/me/fw")}, {"Properties/File", Text("blink.hex")}}},
        {"a stray quote before the section",
         "[General]\nx=\"unterminated\n[Properties]\nPath=/fw\n",
         true,
         {{"x", Text("unterminated")}, {"Properties/Path", Text("/fw")}}},
        {"a stray quote at the end of a value",
         "[Properties]\nFile=a.hex\"\nPath=/fw\n",
         true,
         {{"Properties/File", Text("a.hex")}, {"Properties/Path", Text("/fw")}}},
        {"a backslash at the end of a line",
         "[Properties]\nFile=a.hex\\\nPath=/fw\n",
         true,
         {{"Properties/File", Text("a.hex")}, {"Properties/Path", Text("/fw")}}},
        {"an escaped quote and backslash close nothing",
         "[P]\nA=x\\\"\nB=y\\\\\n",
         false,
         {{"P/A", Text("x\"")}, {"P/B", Text("y\\")}}},
        {"a duplicated key: the last value counts",
         "[Properties]\nCom=ttyUSB0\nCom=ttyACM0\n",
         false,
         {{"Properties/Com", Text("ttyACM0")}}},
        {"a section met twice",
         "[P]\nA=1\n[Q]\nB=2\n[P]\nA=3\n",
         false,
         {{"P/A", Text("3")}, {"Q/B", Text("2")}}},
        {"junk, comments, blank lines and CRLF",
         "\x01\x02garbage\xff\n; note\n\n[Properties]\r\nCom = ttyUSB0 \r\n=x\n# remark\n",
         false,
         {{"Properties/Com", Text("ttyUSB0")}}},
        {"a comment after a value",
         "[P]\nA=1 ; one\nB=\"2;3\"\n",
         false,
         {{"P/A", Text("1")}, {"P/B", Text("2;3")}}},
        {"groups: General, %General, escaped, nested",
         "[general]\na=1\n[%General]\nb=2\n[my%20group]\nc=3\n[x]\ny\\z=4\n",
         false,
         {{"a", Text("1")}, {"General/b", Text("2")}, {"my group/c", Text("3")}, {"x/y/z", Text("4")}}},
        {"a header without its bracket", "[Properties\nA=1\n", false, {{"Properties/A", Text("1")}}},
        {"no line break at the end", "[Properties]\nFile=x.hex", false, {{"Properties/File", Text("x.hex")}}},
    };
    // entries is compared as an ordered vector, so both the values and the order of first
    // appearance are checked.
    for (const auto& c : cases) {
        const IniScan scan = ScanIni(c.text);
        EXPECT_EQ(scan.runsOn, c.runsOn) << c.name;
        EXPECT_EQ(scan.entries, c.entries) << c.name;
    }
}

} // namespace
} // namespace trevanic
