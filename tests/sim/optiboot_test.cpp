// SPDX-License-Identifier: MIT
// The bootloader's request parsing, byte by byte, without a pty in between.
#include "optiboot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using fakeuno::Fault;
using fakeuno::Optiboot;
using Bytes = std::vector<std::uint8_t>;

// Everything the bootloader answers to `input`, concatenated.
Bytes exchange(Optiboot& board, const Bytes& input) {
    Bytes output;
    for (auto byte : input)
        if (auto response = board.feed(byte))
            output.insert(output.end(), response->bytes.begin(), response->bytes.end());
    return output;
}

struct FramingCase {
    std::string name;
    Bytes input;
    Bytes expected;
};

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, AnswersAsOptiboot) {
    Optiboot board;
    EXPECT_EQ(exchange(board, GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Framing,
    testing::Values(
        FramingCase{"Sync", {0x30, 0x20}, {0x14, 0x10}},
        // A line-noise byte ahead of GET_SYNC costs one NOSYNC, then the board is back in step.
        FramingCase{"StrayByteBeforeSync", {0x00, 0x30, 0x20, 0x30, 0x20}, {0x15, 0x14, 0x10, 0x14, 0x10}},
        FramingCase{"StrayEopBeforeSync", {0x20, 0x30, 0x20}, {0x15, 0x14, 0x10}},
        FramingCase{"RequestMissingEop", {0x41, 0x81, 0x30, 0x20}, {0x15, 0x14, 0x10}},
        // Parameter bytes that look like EOP or GET_SYNC are still parameters.
        FramingCase{"ParametersThatLookLikeCommands", {0x55, 0x20, 0x30, 0x20}, {0x14, 0x10}},
        FramingCase{"PageDataThatLooksLikeCommands",
                    {0x64, 0x00, 0x04, 'F', 0x30, 0x20, 0x20, 0x15, 0x20, 0x74, 0x00, 0x04, 'F', 0x20},
                    {0x14, 0x10, 0x14, 0x30, 0x20, 0x20, 0x15, 0x10}},
        // SET_DEVICE_EXT counts its own parameters: avrdude sends four of them to firmware older
        // than 1.11 and five to newer.
        FramingCase{"SetDeviceExtFourParameters", {0x45, 0x04, 0x04, 0xD7, 0xC2, 0x20}, {0x14, 0x10}},
        FramingCase{"SetDeviceExtFiveParameters", {0x45, 0x05, 0x04, 0xD7, 0xC2, 0x01, 0x20}, {0x14, 0x10}},
        FramingCase{"UniversalReturnsZero", {0x56, 0x30, 0x00, 0x00, 0x00, 0x20}, {0x14, 0x00, 0x10}},
        FramingCase{"UnknownBareCommandIsAcknowledged", {0x52, 0x20}, {0x14, 0x10}}),
    [](const auto& info) { return info.param.name; });

TEST(OptibootMemory, LoadAddressIsLittleEndianWordAddress) {
    Optiboot board;
    // Word 0x1234 is byte 0x2468.
    exchange(board, {0x55, 0x34, 0x12, 0x20, 0x64, 0x00, 0x02, 'F', 0xAB, 0xCD, 0x20});
    EXPECT_EQ(board.flash()[0x2468], 0xAB);
    EXPECT_EQ(board.flash()[0x2469], 0xCD);
    EXPECT_EQ(board.flash()[0x2467], 0xFF);
    EXPECT_EQ(board.flash()[0x246A], 0xFF);
}

TEST(OptibootMemory, EepromIsSeparateFromFlash) {
    Optiboot board;
    EXPECT_EQ(exchange(board, {0x55, 0x10, 0x00, 0x20, 0x64, 0x00, 0x03, 'E', 1, 2, 3, 0x20}),
              (Bytes{0x14, 0x10, 0x14, 0x10}));
    EXPECT_EQ(exchange(board, {0x74, 0x00, 0x04, 'E', 0x20}), (Bytes{0x14, 1, 2, 3, 0xFF, 0x10}));
    EXPECT_EQ(exchange(board, {0x74, 0x00, 0x04, 'F', 0x20}), (Bytes{0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0x10}));
    EXPECT_EQ(board.flash()[0x20], 0xFF);
}

TEST(OptibootReset, DropsHalfReceivedRequest) {
    Optiboot board;
    // A page of 256 bytes of which only three arrived: without the reset, GET_SYNC would be eaten.
    exchange(board, {0x64, 0x01, 0x00, 'F', 1, 2, 3});
    ASSERT_TRUE(board.midRequest());
    board.reset();
    EXPECT_FALSE(board.midRequest());
    EXPECT_EQ(exchange(board, {0x30, 0x20}), (Bytes{0x14, 0x10}));
    EXPECT_EQ(board.flash()[0], 0xFF);
}

// The faulty cell is the first flash byte programmed, wherever that is, and stays faulty.
TEST(OptibootFaults, CorruptionHitsFirstProgrammedByteOnly) {
    for (Fault fault : {Fault::CorruptRead, Fault::CorruptStore}) {
        SCOPED_TRACE(fault == Fault::CorruptRead ? "corrupt-byte" : "corrupt-store");
        Optiboot board(fault);
        exchange(board, {0x55, 0x01, 0x00, 0x20, 0x64, 0x00, 0x02, 'F', 0x40, 0x41, 0x20});
        exchange(board, {0x55, 0x00, 0x00, 0x20, 0x64, 0x00, 0x02, 'F', 0x50, 0x51, 0x20});
        ASSERT_EQ(board.faultyCell(), 2u);
        Bytes stored(board.flash().begin(), board.flash().begin() + 4);
        // Either way a read-back shows the flipped bit; only the stored image tells them apart.
        EXPECT_EQ(exchange(board, {0x74, 0x00, 0x04, 'F', 0x20}),
                  (Bytes{0x14, 0x50, 0x51, 0x41, 0x41, 0x10}));
        if (fault == Fault::CorruptRead)
            EXPECT_EQ(stored, (Bytes{0x50, 0x51, 0x40, 0x41}));
        else
            EXPECT_EQ(stored, (Bytes{0x50, 0x51, 0x41, 0x41}));
        // Programming the cell again does not heal it.
        exchange(board, {0x55, 0x01, 0x00, 0x20, 0x64, 0x00, 0x01, 'F', 0x60, 0x20});
        EXPECT_EQ(exchange(board, {0x74, 0x00, 0x01, 'F', 0x20}), (Bytes{0x14, 0x61, 0x10}));
    }
}

} // namespace
