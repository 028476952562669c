// SPDX-License-Identifier: MIT
#pragma once

#include "posix/linux_system_facts.h"

namespace trevanic::qt {

// The window and the command line ask Linux the same way.
using posix::LinuxSystemFacts;

} // namespace trevanic::qt
