// SPDX-License-Identifier: MIT
#include "ui/status_captions.h"

#include "upload/diagnosis_texts.h"
#include "upload/tool_progress.h"
#include "upload/upload_verdict.h"

namespace trevanic {

// The three verdict texts, each stage's progress caption at 100, the Writing caption with 9 as its
// last field, the BoardNotAnswering retry with 10 of 10, and the two ESP retry causes with no
// counts.
std::vector<std::string> WidestStatusCaptions() {
    std::vector<std::string> captions{std::string(kUploadOkText), std::string(kUploadFailedText),
                                      std::string(kUploadCancelledText)};
    for (const Stage stage :
         {Stage::Starting, Stage::Connecting, Stage::Reading, Stage::Writing, Stage::Verifying, Stage::Done})
        captions.push_back(ProgressCaption({stage, 100, 0}));
    captions.push_back(ProgressCaption({Stage::Writing, 100, 9}));
    // Only avrdude counts its attempts.
    captions.push_back(RetryCaption({Cause::BoardNotAnswering, "", "", 10, 10}));
    for (const Cause cause : {Cause::EspNoSerialData, Cause::EspWrongBootMode})
        captions.push_back(RetryCaption({cause, "", ""}));
    return captions;
}

} // namespace trevanic
