// SPDX-License-Identifier: MIT
#include "upload/tool_kind.h"

namespace trevanic {

ToolKind ToolKindOf(int boardIndex) {
    switch (boardIndex) {
    case 1:
        return ToolKind::EspUploadPy;
    case 2:
        return ToolKind::Esptool;
    // Board 0 shares this branch with every index not named above.
    default:
        return ToolKind::Avrdude;
    }
}

} // namespace trevanic
