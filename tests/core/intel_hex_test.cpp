// SPDX-License-Identifier: MIT
#include "upload/intel_hex.h"

#include "intel_hex_fixture.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

using test::HexDataRecords;
using test::HexFileOf;
using test::HexRecord;
using test::kEndRecord;

// dataBytes is the total of all data bytes. endAddress is one past the highest byte written over
// all records.
struct GoodHexCase {
    std::string name;
    std::string text;
    std::uint32_t dataBytes;
    std::uint32_t endAddress;
};

// The end comes from the highest record, not the last one. Records of 2 bytes at 0x100 and 1 byte
// at 0 give 3 bytes ending at 0x102. A type 02 base of 0x1000 shifted by 4 bits is 0x10000, and 4
// bytes at 0x10 then end at 0x10014. ReadIntelHex accepts data past 0x7E00: the area limit is
// judged by the upload, as the presenter tests show. At base 0xFFFF0000 with 1 byte at 0xFFFF, the
// end is expected to stop at 0xFFFFFFFF instead of wrapping to 0.
TEST(ReadIntelHex, SumsTheDataAndFindsItsEnd) {
    // 16 bytes at 0 and 4 bytes at 0x10 make 20 data bytes ending at 0x14.
    const std::string blink = ":100000000C945C000C946E000C946E000C946E00CA\n"
                              ":0400100011241FBEDA\n" +
                              kEndRecord;
    const GoodHexCase cases[] = {
        {"a real sketch's first records", blink, 20, 0x14},
        {"lower-case digits", ":0400100011241fbeda\n" + kEndRecord, 4, 0x14},
        {"CRLF line ends and trailing spaces", ":0400100011241FBEDA \r\n:00000001FF\r\n", 4, 0x14},
        {"blank lines around the records", "\n:0400100011241FBEDA\n\n:00000001FF\n\n  \n", 4, 0x14},
        {"no newline after the end record", ":0400100011241FBEDA\n:00000001FF", 4, 0x14},
        {"only the end record", kEndRecord, 0, 0},
        {"exactly the application area", HexFileOf(0x7E00), 0x7E00, 0x7E00},
        {"one byte more", HexFileOf(0x7E01), 0x7E01, 0x7E01},
        {"records out of order: the highest end counts",
         HexRecord(0x00, 0x0100, {1, 2}) + HexRecord(0x00, 0x0000, {3}) + kEndRecord, 3, 0x102},
        {"extended segment address 02 shifts by 4 bits",
         HexRecord(0x02, 0, {0x10, 0x00}) + HexRecord(0x00, 0x0010, {1, 2, 3, 4}) + kEndRecord, 4, 0x10014},
        {"extended linear address 04 shifts by 16 bits",
         HexRecord(0x04, 0, {0x00, 0x01}) + HexRecord(0x00, 0x0000, {1, 2}) + kEndRecord, 2, 0x10002},
        {"a later 04 record replaces an earlier 02 base",
         HexRecord(0x02, 0, {0x10, 0x00}) + HexRecord(0x04, 0, {0x00, 0x00}) + HexRecord(0x00, 0x10, {1}) +
             kEndRecord,
         1, 0x11},
        {"start address records 03 and 05 hold no data",
         HexRecord(0x03, 0, {0, 0, 0, 0}) + HexRecord(0x05, 0, {0, 0, 0x7E, 0}) + HexRecord(0x00, 0, {9}) +
             kEndRecord,
         1, 1},
        {"the highest linear address does not overflow",
         HexRecord(0x04, 0, {0xFF, 0xFF}) + HexRecord(0x00, 0xFFFF, {1}) + kEndRecord, 1, 0xFFFFFFFF},
    };
    // valid and an empty error are both checked, and any error text is printed on failure so a
    // wrongly rejected row shows why.
    for (const auto& c : cases) {
        const HexSummary hex = ReadIntelHex(c.text);
        EXPECT_TRUE(hex.valid) << c.name << ": " << hex.error;
        EXPECT_EQ(hex.error, "") << c.name;
        EXPECT_EQ(hex.dataBytes, c.dataBytes) << c.name;
        EXPECT_EQ(hex.endAddress, c.endAddress) << c.name;
    }
}

// An errorLine of 0 marks a fault of the file as a whole, such as a missing end record, rather
// than of one line.
struct BadHexCase {
    std::string name;
    std::string text;
    int errorLine;
    std::string error;
};

TEST(ReadIntelHex, NamesTheFirstFaultAndItsLine) {
    const std::string good = ":0400100011241FBEDA\n";
    const BadHexCase cases[] = {
        {"bad checksum", good + ":0400100011241FBEDB\n" + kEndRecord, 2,
         "the checksum is DB but the bytes need DA"},
        {"bad character", ":04001000112G1FBEDA\n" + kEndRecord, 1,
         "column 13 holds a character that is not a hexadecimal digit"},
        {"a space inside the record", ":0400100011 241FBEDA\n" + kEndRecord, 1,
         "column 12 holds a character that is not a hexadecimal digit"},
        {"no colon", good + "0400100011241FBEDA\n" + kEndRecord, 2, "the line does not start with ':'"},
        {"binary data", std::string("\xE9\x03\x02\x20", 4) + "\n", 1, "the line does not start with ':'"},
        {"odd number of digits", ":0400100011241FBEDA0\n" + kEndRecord, 1,
         "the line has an odd number of hexadecimal digits"},
        {"too short", ":000001\n" + kEndRecord, 1, "the line is too short for a record"},
        {"length says more than the line holds", ":0500100011241FBED9\n" + kEndRecord, 1,
         "the record announces 5 data bytes but holds 4"},
        {"unknown record type", HexRecord(0x06, 0, {1}) + kEndRecord, 1,
         "the record type 06 is not one of 00 to 05"},
        {"extended address of 3 bytes", HexRecord(0x04, 0, {0, 0, 1}) + kEndRecord, 1,
         "an extended address record (type 04) must hold 2 bytes"},
        {"extended segment address of 1 byte", HexRecord(0x02, 0, {1}) + kEndRecord, 1,
         "an extended address record (type 02) must hold 2 bytes"},
        {"start address of 2 bytes", HexRecord(0x05, 0, {0, 0}) + kEndRecord, 1,
         "a start address record (type 05) must hold 4 bytes"},
        {"no end record", HexDataRecords(64), 0, "there is no end record"},
        {"empty text", "", 0, "there is no end record"},
        {"only blank lines", "\n\r\n  \n", 0, "there is no end record"},
        {"data after the end record", good + kEndRecord + "\n" + good, 4, "a record follows the end record"},
        {"a second end record", good + kEndRecord + kEndRecord, 3, "a record follows the end record"},
        {"garbage after the end record", good + kEndRecord + "junk\n", 3, "a record follows the end record"},
    };
    // Each bad text must be rejected with exactly this line and message, so the first fault found
    // is the one reported.
    for (const auto& c : cases) {
        const HexSummary hex = ReadIntelHex(c.text);
        EXPECT_FALSE(hex.valid) << c.name;
        EXPECT_EQ(hex.errorLine, c.errorLine) << c.name;
        EXPECT_EQ(hex.error, c.error) << c.name;
    }
}

} // namespace
} // namespace trevanic
