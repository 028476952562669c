// SPDX-License-Identifier: MIT
#include "ui/status_description.h"

#include <gtest/gtest.h>

#include <functional>

namespace trevanic {
namespace {

using Change = StatusDescription::Change;

// One run as the label sees it: each step, and what a reader is told then (nothing: no change).
TEST(StatusDescription, SpeaksTheVerdictAndItsCauseNotEveryPercent) {
    // One StatusDescription carries state across all steps, so the rows must run in this order;
    // each lambda captures it by reference.
    StatusDescription status;
    const struct {
        const char* step;
        // Performs the step and returns what a reader is told, or std::nullopt when the
        // description did not change.
        std::function<std::optional<Change>()> set;
        std::optional<Change> told;
    } steps[] = {
        {"press clears", [&] { return status.CaptionSet(""); }, std::nullopt},
        {"a finding", [&] { return status.TooltipSet("The file is empty."); },
         Change{"The file is empty.", false}},
        {"progress", [&] { return status.CaptionSet("Writing 42 %", true); },
         Change{"Writing 42 %\nThe file is empty.", false}},
        {"the same percent again", [&] { return status.CaptionSet("Writing 42 %", true); }, std::nullopt},
        {"the verdict", [&] { return status.CaptionSet("Upload failed"); },
         Change{"Upload failed\nThe file is empty.", true}},
        {"its cause", [&] { return status.TooltipSet("The board does not answer."); },
         Change{"Upload failed\nThe board does not answer.", true}},
        {"the next press empties the label", [&] { return status.CaptionSet(""); },
         Change{"The board does not answer.", false}},
        {"and the tooltip", [&] { return status.TooltipSet(""); }, Change{"", false}},
    };
    // Trace: after the finding, "Writing 42 %" becomes the first line above the tooltip, and
    // repeating it returns nothing. Only the "Upload failed" caption sets announce, and the cause
    // that follows keeps it set.
    for (const auto& s : steps) {
        const auto told = s.set();
        // ASSERT ends the test on a mismatch, because the lines below dereference both told and
        // s.told.
        ASSERT_EQ(told.has_value(), s.told.has_value()) << s.step;
        if (told) {
            EXPECT_EQ(told->description, s.told->description) << s.step;
            EXPECT_EQ(told->announce, s.told->announce) << s.step;
        }
    }
}

} // namespace
} // namespace trevanic
