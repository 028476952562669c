// SPDX-License-Identifier: MIT
#pragma once

#include "upload/command.h"
#include "upload/tool_paths.h"
#include "upload/upload_request.h"

namespace trevanic {

// The board's tools as its table names them, inside the tools folder of the application folder;
// nothing for a board index outside the table.
ToolPaths ToolsFolderPaths(int boardIndex, const std::string& applicationFolder, Platform platform);

// The flashing command for the request's board, run with the given tools; empty for a board
// index outside the table.
Command BuildCommand(const UploadRequest& request, Platform platform, const ToolPaths& tools);
// The firmware file as the board's command names it.
std::string FirmwarePath(const UploadRequest& request, Platform platform);
// The Uno's write command with the write turned into a read-back and compare: same port,
// programmer, part, speed, tools and configuration. Nothing for the ESP boards, whose tool checks
// every write itself.
Command BuildVerifyCommand(const UploadRequest& request, Platform platform, const ToolPaths& tools);

} // namespace trevanic
