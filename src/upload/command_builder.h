// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"
#include "upload/upload_request.h"

namespace trevanic {

// The flashing command for the request's board; empty for a board index outside the table.
Command BuildCommand(const UploadRequest& request, Platform platform);
// The firmware file as the board's command names it.
std::string FirmwarePath(const UploadRequest& request, Platform platform);
// The Uno's write command with the write turned into a read-back and compare: same port,
// programmer, part, speed and configuration. Nothing for the ESP boards, whose tool checks every
// write itself.
Command BuildVerifyCommand(const UploadRequest& request, Platform platform);

} // namespace trevanic
