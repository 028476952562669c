// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace trevanic {

// What a finding before the run is about, so that a caller which may refuse to run knows which
// ones make the write certain to fail or wrong. The window shows them all and runs anyway.
enum class FindingKind {
    FileUnusable,    // missing, empty, unreadable, not a regular file, larger than any flash
    FileNotForBoard, // not Intel HEX, or data past the application area, for the Uno/Nano
    ToolMissing,     // a file of the board's tool is found nowhere or cannot be run
    PortMissing,     // the port named is not on the system
    Advice,          // the tool may still do what was meant: an ESP image's start byte or address
};

struct Finding {
    FindingKind kind = FindingKind::Advice;
    std::string text; // one plain sentence, as the window shows it

    bool operator==(const Finding&) const = default;
};

inline bool Blocks(const Finding& finding) {
    return finding.kind != FindingKind::Advice;
}

inline std::vector<std::string> FindingTexts(const std::vector<Finding>& findings) {
    std::vector<std::string> texts;
    for (const auto& finding : findings)
        texts.push_back(finding.text);
    return texts;
}

} // namespace trevanic
