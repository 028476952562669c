// SPDX-License-Identifier: MIT
#include "devices/port_names.h"

#include <algorithm>

namespace trevanic {

namespace {

// The trailing slash keeps names such as "/devices" from matching.
constexpr std::string_view kDeviceFolder = "/dev/";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // A path without '/' is its own base name.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsUsbSerial(const SerialPortEntry& entry) {
    const std::string_view name = BaseName(entry.port);
    // A matching name counts even without USB ids, so "/dev/ttyACM0" sorts as USB.
    return entry.usb.has_value() || name.starts_with("ttyUSB") || name.starts_with("ttyACM");
}

// The run of digits or of other characters that starts at `at`.
std::string_view ChunkAt(std::string_view text, std::size_t at) {
    // at must be inside text. In "ttyS10", the chunk at 0 is "ttyS" and the chunk at 4 is "10".
    const bool digits = IsDigit(text[at]);
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end]) == digits)
        ++end;
    return text.substr(at, end - at);
}

// Numbers compare by value (leading zeros aside), then by their length so "01" stays after "1".
int CompareNumbers(std::string_view a, std::string_view b) {
    // Leading zeros are stripped, and an all-zero run such as "00" leaves an empty value. A
    // shorter value is smaller; equal lengths compare as text, which matches numeric order.
    const std::string_view valueA = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view valueB = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    if (valueA.size() != valueB.size())
        return valueA.size() < valueB.size() ? -1 : 1;
    if (const int order = valueA.compare(valueB); order != 0)
        return order;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool NaturallyBefore(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::string_view chunkA = ChunkAt(a, i);
        const std::string_view chunkB = ChunkAt(b, j);
        // A digit chunk against a letter chunk compares as plain text.
        const bool numbers = IsDigit(chunkA.front()) && IsDigit(chunkB.front());
        const int order = numbers ? CompareNumbers(chunkA, chunkB) : chunkA.compare(chunkB);
        if (order != 0)
            return order < 0;
        i += chunkA.size();
        j += chunkB.size();
    }
    // When one side runs out, the one with less left comes first, so "ttyS" precedes "ttyS1".
    // Equal remainders give false, leaving the order to stable_sort.
    return a.size() - i < b.size() - j;
}

} // namespace

std::string ShortPortName(std::string_view devicePath, Platform platform) {
    if (platform == Platform::Posix && devicePath.starts_with(kDeviceFolder)) {
        const std::string_view name = devicePath.substr(kDeviceFolder.size());
        // A name in a subfolder such as /dev/serial/by-id/... would not find its way back.
        if (!name.empty() && name.find('/') == std::string_view::npos)
            return std::string(name);
    }
    return std::string(devicePath);
}

std::string PortDevicePath(std::string_view portText, Platform platform) {
    // On POSIX "ttyUSB0" becomes "/dev/ttyUSB0".
    if (platform == Platform::Posix && !portText.empty() && portText.find('/') == std::string_view::npos)
        return std::string(kDeviceFolder) + std::string(portText);
    return std::string(portText);
}

void OrderPortsLikelyBoardFirst(std::vector<SerialPortEntry>& ports) {
    // stable_sort keeps the system's order for ports whose names compare equal.
    std::stable_sort(ports.begin(), ports.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
        const bool usbA = IsUsbSerial(a);
        const bool usbB = IsUsbSerial(b);
        if (usbA != usbB)
            return usbA;
        return NaturallyBefore(a.port, b.port);
    });
}

} // namespace trevanic
