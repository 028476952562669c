// SPDX-License-Identifier: MIT
#pragma once

#include "upload/process_runner.h"

#include <string_view>

namespace trevanic {

enum class UploadVerdict { Ok, Failed, NoVerdict };

// Exit status 0 is success and above 0 failure; a tool that reports a negative status gives no
// verdict, also when that status is Windows naming a crash. A tool that could not start, was
// cancelled or was ended by a signal has failed.
UploadVerdict VerdictOf(const RunResult& result);

inline constexpr std::string_view kUploadOkText = "Upload OK";
inline constexpr std::string_view kUploadFailedText = "Upload failed";
// The user stopped the tool before it ended by itself. Short, to fit the label whole at every scale.
inline constexpr std::string_view kUploadCancelledText = "Cancelled";

} // namespace trevanic
