// SPDX-License-Identifier: MIT
#pragma once

#include "station/record_sink.h"

#include <fstream>
#include <string>

namespace trevanic {

// records.csv, records.jsonl and the per-device logs in one folder. Every file is opened for
// appending and flushed after each line, so a crash or a power cut loses at most the line being
// written.
class RecordsFolder final : public RecordSink {
public:
    // Makes the folder when it is missing; throws std::runtime_error with the reason when it
    // cannot be made or written.
    explicit RecordsFolder(std::string folder);

    void Append(const DeviceRecord& record) override;
    std::unique_ptr<DeviceLog> OpenLog(const std::string& fileName) override;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::ofstream csv_;
    std::ofstream jsonLines_;
};

} // namespace trevanic
