// SPDX-License-Identifier: MIT
// Kept apart: the kernel's termios2 header cannot share a file with <termios.h>.
#include "posix/custom_rate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace trevanic::posix {

bool SetCustomRate(int descriptor, int rate) {
    struct termios2 settings {};
    if (::ioctl(descriptor, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(rate);
    settings.c_ospeed = static_cast<speed_t>(rate);
    return ::ioctl(descriptor, TCSETS2, &settings) == 0;
}

} // namespace trevanic::posix
