// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace trevanic {

// What a screen reader learns of the status label: the label keeps its name ("Status"), and what
// it says is its description, the caption first, then the cause and next step of its tooltip.
// A new description is announced only when there is a caption to go with it: an emptied label
// is no news, and a cause left in the tooltip of an empty label is old news. A stage or percent
// of a run under way is kept current but not spoken, or a reader would speak every percent.
class StatusDescription {
public:
    struct Change {
        std::string description;
        bool announce = false;
    };

    // Each returns the new description when it changed.
    std::optional<Change> CaptionSet(const std::string& caption, bool progress = false);
    std::optional<Change> TooltipSet(const std::string& tooltip);

private:
    std::optional<Change> Update();

    std::string caption_;
    std::string tooltip_;
    std::string description_;
    bool progress_ = false;
};

} // namespace trevanic
