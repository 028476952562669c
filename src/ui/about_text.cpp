// SPDX-License-Identifier: MIT
#include "ui/about_text.h"

namespace trevanic {

// Joins the title and the three version numbers with a space and dots.
std::string WindowCaption(const ApplicationFacts& facts) {
    return std::string(facts.title) + ' ' + std::to_string(facts.major) + '.' + std::to_string(facts.minor) +
           '.' + std::to_string(facts.revision);
}

std::string AboutText(const ApplicationFacts& facts) {
    const std::string newLine = "\r\n";
    // The doubled line breaks set apart the caption line, the two describing lines and the legal
    // notice.
    return WindowCaption(facts) + " built " + std::string(facts.comments) + newLine + newLine +
           "utility for upload firmware" + newLine + "'avrdude' and 'esptools' based" + newLine + newLine +
           std::string(facts.legalNotice);
}

} // namespace trevanic
