// SPDX-License-Identifier: MIT
#include "win32/utf.h"

#include <gtest/gtest.h>

namespace trevanic::win32 {
namespace {

// Each sample must come back byte for byte after UTF-8 to UTF-16 and back, including the empty
// string and a character that needs four UTF-8 bytes.
TEST(Utf, RoundTripsTextOutsideAnyCodePage) {
    for (const std::string text : {"", "COM3",
                                   "C:\\Pr\xC3\xBC"
                                   "fung\\\xE2\x9C\x93 fw.hex",
                                   "\xF0\x9F\x94\xA5.bin"})
        EXPECT_EQ(Narrow(Widen(text)), text);
}

// A four-byte UTF-8 sequence must become a pair of UTF-16 units, while a two-byte one stays a
// single unit.
TEST(Utf, CharactersBeyondSixteenBitsBecomeSurrogatePairs) {
    EXPECT_EQ(Widen("\xF0\x9F\x94\xA5"), std::wstring(L"\xD83D\xDD25"));
    EXPECT_EQ(Widen("\xC3\xBC"), std::wstring(L"\x00FC"));
}

} // namespace
} // namespace trevanic::win32
