// SPDX-License-Identifier: MIT
#include "upload/board_table.h"
#include "upload/upload_verdict.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// The position in this list is the board index the other functions take: 0 for the first entry, 1
// for the second, 2 for the third.
TEST(BoardTable, ListsTheThreeBoardsInOrder) {
    std::vector<std::string_view> texts;
    for (const auto& board : Boards())
        texts.push_back(board.listText);
    EXPECT_EQ(texts, (std::vector<std::string_view>{"Arduino Uno/Nano (ATmega328)",
                                                    "NodeMCU 1.0 (ESP-12E module)", "TTGO_LoRa-v2.1_1.6"}));
}

// One board index and what each index rule must answer for it.
struct IndexRuleCase {
    int board;
    std::string_view caption;
    int filterIndex;
    bool showsAddress;
    bool inTable;
};

// Indexes outside the table still get answers: below it counts as a hex board and above it as a
// bin board, while only index 2 shows a start address and only 0 to 2 are found.
TEST(BoardTable, IndexRulesAnswerForEveryIndex) {
    const IndexRuleCase cases[] = {
        {-1, "hex file", 1, false, false}, {0, "hex file", 1, false, true},  {1, "hex file", 1, false, true},
        {2, "bin file", 2, true, true},    {3, "bin file", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        EXPECT_EQ(FileKindCaption(c.board), c.caption);
        EXPECT_EQ(DialogFilterIndex(c.board), c.filterIndex);
        EXPECT_EQ(ShowsStartAddress(c.board), c.showsAddress);
        EXPECT_EQ(FindBoard(c.board).has_value(), c.inTable);
    }
}

// Only exit status 0 is Ok and any positive status fails; a negative status gives no verdict,
// while a start failure, a cancel or a crash by signal all fail.
TEST(UploadVerdict, FollowsHowTheToolEnded) {
    const std::pair<RunResult, UploadVerdict> cases[] = {
        {RunResult::Exited(0), UploadVerdict::Ok},
        {RunResult::Exited(1), UploadVerdict::Failed},
        {RunResult::Exited(2), UploadVerdict::Failed},
        {RunResult::Exited(-1), UploadVerdict::NoVerdict},
        {RunResult::Exited(INT32_MIN), UploadVerdict::NoVerdict},
        {RunResult::CouldNotStart("missing"), UploadVerdict::Failed},
        {RunResult::Cancelled(), UploadVerdict::Failed},
        {RunResult::CrashedBySignal(11, "signal 11 (Segmentation fault)"), UploadVerdict::Failed},
        // Windows names a crash by a negative status, which the status rule leaves without verdict.
        {RunResult::CrashedWithStatus(static_cast<std::int32_t>(0xC0000005), "status 0xC0000005"),
         UploadVerdict::NoVerdict},
    };
    for (const auto& [result, verdict] : cases)
        EXPECT_EQ(VerdictOf(result), verdict) << result.exitStatus << " " << result.reason;
}

} // namespace
} // namespace trevanic
