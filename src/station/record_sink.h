// SPDX-License-Identifier: MIT
#pragma once

#include "station/device_record.h"

#include <memory>
#include <string>
#include <string_view>

namespace trevanic {

// One device's full log, written as the run goes.
class DeviceLog {
public:
    virtual ~DeviceLog() = default;
    virtual void Write(std::string_view text) = 0;
};

// Where the station keeps what it did. Nothing it wrote is ever overwritten.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Append(const DeviceRecord& record) = 0;
    // A new log file by this name (a name taken already gets a number added).
    virtual std::unique_ptr<DeviceLog> OpenLog(const std::string& fileName) = 0;
};

} // namespace trevanic
