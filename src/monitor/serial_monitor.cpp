// SPDX-License-Identifier: MIT
#include "monitor/serial_monitor.h"

#include "upload/tool_kind.h"

namespace trevanic {

// Boards whose tool is avrdude get the DTR pulse; every other tool kind gets the ESP start
// sequence.
ResetKind ResetKindFor(int boardIndex) {
    return ToolKindOf(boardIndex) == ToolKind::Avrdude ? ResetKind::DtrPulse : ResetKind::EspNormalBoot;
}

} // namespace trevanic
