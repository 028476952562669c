// SPDX-License-Identifier: MIT
#include "upload/intel_hex.h"

#include "upload/hex_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace trevanic {

namespace {

// The values that the TT field of a record carries.
enum RecordType : std::uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kExtendedSegmentAddress = 0x02,
    kStartSegmentAddress = 0x03,
    kExtendedLinearAddress = 0x04,
    kStartLinearAddress = 0x05,
};

// offset is the record's 16-bit AAAA field; data holds only the bytes between the type and the
// checksum.
struct Record {
    std::uint8_t type = 0;
    std::uint16_t offset = 0;
    std::vector<std::uint8_t> data;
};

// A fault in one line; the caller adds the line number.
struct LineFault {
    std::string what;
};

// An empty line counts as blank too.
bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Dropping the trailing '\r' lets CRLF text parse; a line of only spaces becomes an empty view.
std::string_view TrimmedEnd(std::string_view line) {
    const std::size_t end = line.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// Two digits already known to be hexadecimal.
std::uint8_t HexByte(std::string_view digits) {
    // Two hexadecimal digits never exceed 255, so parsing into a uint8_t cannot run out of range.
    std::uint8_t value = 0;
    std::from_chars(digits.data(), digits.data() + 2, value, 16);
    return value;
}

std::variant<Record, LineFault> ParseRecord(std::string_view line) {
    // front() needs a non-empty line; ReadIntelHex skips blank lines, so none reaches here empty.
    if (line.front() != ':')
        return LineFault{"the line does not start with ':'"};
    const std::string_view digits = line.substr(1);
    const auto notHex = std::find_if(digits.begin(), digits.end(), [](char c) {
        return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    });
    if (notHex != digits.end())
        return LineFault{"column " + std::to_string(notHex - digits.begin() + 2) +
                         " holds a character that is not a hexadecimal digit"};
    if (digits.size() % 2 != 0)
        return LineFault{"the line has an odd number of hexadecimal digits"};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(HexByte(digits.substr(i, 2)));
    // A length byte, two address bytes, a type byte and a checksum byte are the least a record
    // holds.
    if (bytes.size() < 5)
        return LineFault{"the line is too short for a record"};
    const std::size_t length = bytes[0];
    // A length of 2 needs exactly 7 bytes.
    if (bytes.size() != length + 5)
        return LineFault{"the record announces " + std::to_string(length) + " data bytes but holds " +
                         std::to_string(bytes.size() - 5)};
    // The bytes, checksum included, must add up to 0 modulo 256.
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : bytes)
        sum = static_cast<std::uint8_t>(sum + byte);
    if (sum != 0) {
        // If the other bytes add to 0xF3 and the checksum is 0x10, the sum is 0x03 and the
        // checksum the bytes need is 0x10 - 0x03 = 0x0D, since 0xF3 + 0x0D wraps to 0.
        const std::uint8_t expected = static_cast<std::uint8_t>(bytes.back() - sum);
        return LineFault{"the checksum is " + HexDigits(bytes.back(), 2) + " but the bytes need " +
                         HexDigits(expected, 2)};
    }
    Record record;
    // The address field is big-endian.
    record.offset = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.type = bytes[3];
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    return record;
}

// Only the address records have a required length; data and end records pass with any length, and
// types above 05 are refused.
std::optional<LineFault> CheckRecordShape(const Record& record) {
    switch (record.type) {
    case kData:
    case kEndOfFile:
        return std::nullopt;
    case kExtendedSegmentAddress:
    case kExtendedLinearAddress:
        if (record.data.size() != 2)
            return LineFault{"an extended address record (type " + HexDigits(record.type, 2) +
                             ") must hold 2 bytes"};
        return std::nullopt;
    case kStartSegmentAddress:
    case kStartLinearAddress:
        if (record.data.size() != 4)
            return LineFault{"a start address record (type " + HexDigits(record.type, 2) +
                             ") must hold 4 bytes"};
        return std::nullopt;
    default:
        return LineFault{"the record type " + HexDigits(record.type, 2) + " is not one of 00 to 05"};
    }
}

// The part of the image that a caller wants to see, as bytes.
struct HexWindow {
    std::uint64_t start = 0;
    std::string bytes;     // 0xFF until data lands there
    std::uint64_t end = 0; // one past the highest data byte inside
};

// Follows the address records and adds up the data records.
class HexImage {
public:
    // Without a window the image only counts and tracks the end; nothing is copied.
    explicit HexImage(HexWindow* window = nullptr) : window_(window) {}

    void Add(const Record& record) {
        // The first two data bytes, big-endian; only the address records use this value, and the
        // shape check has made sure they hold exactly 2.
        const std::uint32_t value =
            record.data.size() >= 2 ? static_cast<std::uint32_t>(record.data[0] << 8 | record.data[1]) : 0;
        // A type 02 value is multiplied by 16 and a type 04 value by 65536: after an 04 record
        // holding 0x0001, data at offset 0x0010 lands at 0x10010. Each new address record replaces
        // the base.
        if (record.type == kExtendedSegmentAddress)
            base_ = value << 4;
        else if (record.type == kExtendedLinearAddress)
            base_ = value << 16;
        else if (record.type == kData && !record.data.empty()) {
            dataBytes_ += record.data.size();
            // Worked in 64 bits, so a base of 0xFFFF0000 plus offset 0xFFFF plus 255 bytes does
            // not wrap.
            end_ = std::max(end_, std::uint64_t{base_} + record.offset + record.data.size());
            if (window_)
                Capture(std::uint64_t{base_} + record.offset, record.data);
        }
    }

    // Totals beyond 32 bits are reported as 0xFFFFFFFF.
    std::uint32_t DataBytes() const { return Saturated(dataBytes_); }
    std::uint32_t EndAddress() const { return Saturated(end_); }

private:
    void Capture(std::uint64_t address, const std::vector<std::uint8_t>& data) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            const std::uint64_t at = address + i;
            // Bytes outside the window are skipped; a later record at the same address overwrites
            // an earlier one.
            if (at < window_->start || at - window_->start >= window_->bytes.size())
                continue;
            window_->bytes[at - window_->start] = static_cast<char>(data[i]);
            window_->end = std::max(window_->end, at + 1);
        }
    }

    static std::uint32_t Saturated(std::uint64_t value) {
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
    }

    std::uint32_t base_ = 0;
    std::uint64_t dataBytes_ = 0;
    std::uint64_t end_ = 0;
    HexWindow* window_;
};

// valid stays false and the counts stay 0.
HexSummary Invalid(std::string error, int line) {
    HexSummary summary;
    summary.error = std::move(error);
    summary.errorLine = line;
    return summary;
}

// Lines split at '\n', and a last line without one is still read; blank lines are counted, so the
// reported number is the line's place in the text.
HexSummary ReadIntelHex(std::string_view text, HexWindow* window) {
    HexImage image(window);
    bool ended = false;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = TrimmedEnd(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (IsBlank(line))
            continue;
        // Once the end record is seen, any non-blank line is a fault.
        if (ended)
            return Invalid("a record follows the end record", lineNumber);
        auto parsed = ParseRecord(line);
        if (const auto* fault = std::get_if<LineFault>(&parsed))
            return Invalid(fault->what, lineNumber);
        const Record& record = std::get<Record>(parsed);
        if (const auto fault = CheckRecordShape(record))
            return Invalid(fault->what, lineNumber);
        // The end record is marked before Add, which leaves base and counts as they were.
        ended = record.type == kEndOfFile;
        image.Add(record);
    }
    if (!ended)
        return Invalid("there is no end record", 0);
    return {true, "", 0, image.DataBytes(), image.EndAddress()};
}

} // namespace

HexSummary ReadIntelHex(std::string_view text) {
    return ReadIntelHex(text, nullptr);
}

std::string IntelHexBytesFrom(std::string_view text, std::uint32_t start, std::size_t length) {
    // window.end begins at start, so when no data lands inside, the size below is 0 and the result
    // is empty.
    HexWindow window{start, std::string(length, '\xFF'), start};
    if (!ReadIntelHex(text, &window).valid)
        return {};
    // Padding past the highest data byte is cut; gaps inside stay 0xFF. With start 0x1000, length
    // 16 and data only at 0x1002 and 0x1003, end is 0x1004 and four bytes come back: FF FF and the
    // two data bytes.
    window.bytes.resize(static_cast<std::size_t>(window.end - window.start));
    return window.bytes;
}

} // namespace trevanic
