// SPDX-License-Identifier: MIT
#include "ui/status_description.h"

namespace trevanic {

std::optional<StatusDescription::Change> StatusDescription::CaptionSet(const std::string& caption,
                                                                       bool progress) {
    caption_ = caption;
    progress_ = progress;
    return Update();
}

std::optional<StatusDescription::Change> StatusDescription::TooltipSet(const std::string& tooltip) {
    tooltip_ = tooltip;
    return Update();
}

std::optional<StatusDescription::Change> StatusDescription::Update() {
    // A newline goes between the two only when both are non-empty; otherwise the description is
    // whichever one is set, or empty.
    std::string description =
        caption_.empty() || tooltip_.empty() ? caption_ + tooltip_ : caption_ + "\n" + tooltip_;
    // An unchanged description yields nothing, so setting the same text again is never announced
    // twice.
    if (description == description_)
        return std::nullopt;
    description_ = std::move(description);
    // For example, a tooltip set while the caption is empty changes the description with announce
    // false.
    return Change{description_, !caption_.empty() && !progress_};
}

} // namespace trevanic
