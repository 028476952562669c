// SPDX-License-Identifier: MIT
#include "upload/upload_verdict.h"

namespace trevanic {

UploadVerdict VerdictOf(const RunResult& result) {
    const auto status = result.Status();
    if (!status)
        return UploadVerdict::Failed;
    if (*status == 0)
        return UploadVerdict::Ok;
    // Only a positive status fails here. A negative status, which is how a Windows error status
    // reads once cast to signed, gives NoVerdict.
    return *status > 0 ? UploadVerdict::Failed : UploadVerdict::NoVerdict;
}

} // namespace trevanic
