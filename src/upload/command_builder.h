// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"
#include "upload/upload_request.h"

namespace trevanic {

// The flashing command for the request's board; empty for a board index outside the table.
Command BuildCommand(const UploadRequest& request, Platform platform);

} // namespace trevanic
