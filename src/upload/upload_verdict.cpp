// SPDX-License-Identifier: MIT
#include "upload/upload_verdict.h"

namespace trevanic {

UploadVerdict VerdictOf(const RunResult& result) {
    if (result.ending != RunResult::Ending::Exited)
        return UploadVerdict::Failed;
    if (result.exitStatus == 0)
        return UploadVerdict::Ok;
    return result.exitStatus > 0 ? UploadVerdict::Failed : UploadVerdict::NoVerdict;
}

} // namespace trevanic
