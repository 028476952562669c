// SPDX-License-Identifier: MIT
#pragma once

namespace trevanic {

// Which flashing tool a board's command runs; each prints its progress and errors its own way.
enum class ToolKind { Avrdude, EspUploadPy, Esptool };

// 0 avrdude, 1 the ESP8266 upload.py, 2 esptool; any other index is treated as avrdude.
ToolKind ToolKindOf(int boardIndex);

} // namespace trevanic
