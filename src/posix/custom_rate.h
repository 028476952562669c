// SPDX-License-Identifier: MIT
#pragma once

namespace trevanic::posix {

// Sets a rate that has no Bnnn constant (74880 for the ESP8266's boot messages) through Linux's
// termios2, on a port already set up otherwise. False when the driver refuses it.
bool SetCustomRate(int descriptor, int rate);

} // namespace trevanic::posix
