// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevanic {

// One finished device: a line of records.csv and of records.jsonl.
struct DeviceRecord {
    std::string time;       // ISO 8601 with the UTC offset: 2026-12-13T09:21:35+01:00
    std::string slot;       // the stable location id
    std::string slotName;   // the user's name for it
    std::string port;       // the device path the tool was given
    std::string serial;     // the USB adapter's serial number; empty when it has none
    std::string device;     // what the tool said about the chip: signature, ESP chip and MAC
    std::string fileSha256; // of the file's bytes
    std::string verdict;    // ok, failed or cancelled
    std::string cause;      // a stable cause id, "none" when nothing failed
    std::string expect;     // the expect check's result, "none" without one
    double durationSeconds = 0;

    bool operator==(const DeviceRecord&) const = default;
};

// The CSV header line, without its line end.
std::string_view RecordsCsvHeader();
// RFC 4180 fields: a field with a comma, quote or line break is quoted, its quotes doubled.
std::string RecordCsvLine(const DeviceRecord& record);
std::string RecordJsonMembers(const DeviceRecord& record); // "time":"…",… without braces
std::string RecordJsonLine(const DeviceRecord& record);
std::string TwoDecimals(double seconds);

// The per-device log's file name: "<time>-<slot>.log" with what a file name cannot hold (the
// colons of the time and of a USB path on Windows, separators) turned into '-' or '_'.
std::string DeviceLogName(const std::string& time, const std::string& slot);

} // namespace trevanic
