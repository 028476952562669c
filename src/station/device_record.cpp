// SPDX-License-Identifier: MIT
#include "station/device_record.h"

#include <array>
#include <cstdio>

namespace trevanic {

namespace {

// The text is returned as it is unless it holds a comma, quote, CR or LF; then it is wrapped in
// quotes with each quote doubled, so say "hi" becomes "say ""hi""".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JsonText(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            // The cast keeps bytes from 0x80 up, which are negative where char is signed, out of
            // this branch.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

} // namespace

std::string_view RecordsCsvHeader() {
    return "time,slot,slot_name,port,serial,device,file_sha256,verdict,cause,expect,duration_s";
}

std::string TwoDecimals(double seconds) {
    char text[32];
    // A negative duration is written as 0.00; 1.5 gives "1.50".
    std::snprintf(text, sizeof text, "%.2f", seconds < 0 ? 0.0 : seconds);
    return text;
}

// Fields follow the order of RecordsCsvHeader; the duration goes last, unquoted, since it never
// needs quoting.
std::string RecordCsvLine(const DeviceRecord& r) {
    const std::array fields = {r.time,   r.slot,       r.slotName, r.port,  r.serial,
                               r.device, r.fileSha256, r.verdict,  r.cause, r.expect};
    std::string line;
    for (const auto& field : fields)
        line += CsvField(field) + ",";
    return line + TwoDecimals(r.durationSeconds);
}

std::string RecordJsonMembers(const DeviceRecord& r) {
    return "\"time\":" + JsonText(r.time) + ",\"slot\":" + JsonText(r.slot) +
           ",\"slot_name\":" + JsonText(r.slotName) + ",\"port\":" + JsonText(r.port) +
           ",\"serial\":" + JsonText(r.serial) + ",\"device\":" + JsonText(r.device) +
           ",\"file_sha256\":" + JsonText(r.fileSha256) + ",\"verdict\":" + JsonText(r.verdict) +
           ",\"cause\":" + JsonText(r.cause) + ",\"expect\":" + JsonText(r.expect) +
           ",\"duration_s\":" + TwoDecimals(r.durationSeconds);
}

std::string RecordJsonLine(const DeviceRecord& record) {
    std::string line = "{";
    line += RecordJsonMembers(record);
    line += '}';
    return line;
}

// Colons in the time become '-', and every slot character other than letters, digits, '.', '-' and
// '+' becomes '_': time "09:21:35" and slot "1-1.2:1.0" give "09-21-35-1-1.2_1.0.log".
std::string DeviceLogName(const std::string& time, const std::string& slot) {
    std::string name;
    for (const char c : time)
        name += c == ':' ? '-' : c;
    name += '-';
    for (const char c : slot) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '+';
        name += plain ? c : '_';
    }
    return name + ".log";
}

} // namespace trevanic
