// SPDX-License-Identifier: MIT
#include "devices/usb_ids.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace trevanic {

namespace {

struct KnownDevice {
    UsbIds ids;
    std::string_view name;
};

// Searched in order and the first match wins. Several id pairs can share one name.
constexpr std::array kKnownDevices{
    KnownDevice{{0x2341, 0x0043}, "Arduino Uno"},
    KnownDevice{{0x2341, 0x0001}, "Arduino Uno"},
    KnownDevice{{0x2341, 0x0243}, "Arduino Uno"},
    KnownDevice{{0x2A03, 0x0043}, "Arduino Uno"},
    KnownDevice{{0x2341, 0x0010}, "Arduino Mega 2560"},
    KnownDevice{{0x2341, 0x0042}, "Arduino Mega 2560"},
    KnownDevice{{0x2A03, 0x0042}, "Arduino Mega 2560"},
    KnownDevice{{0x2341, 0x0036}, "Arduino Leonardo"},
    KnownDevice{{0x2341, 0x8036}, "Arduino Leonardo"},
    KnownDevice{{0x2341, 0x0058}, "Arduino Nano Every"},
    KnownDevice{{0x1A86, 0x7523}, "CH340 USB serial (Nano clones, NodeMCU v3)"},
    KnownDevice{{0x1A86, 0x5523}, "CH341 USB serial (Nano clones)"},
    KnownDevice{{0x1A86, 0x55D4}, "CH9102 USB serial (ESP32 boards)"},
    KnownDevice{{0x10C4, 0xEA60}, "CP210x USB serial (NodeMCU, ESP32 boards)"},
    KnownDevice{{0x0403, 0x6001}, "FTDI FT232R USB serial"},
};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // Each char is cast to unsigned char before toupper, since a negative value is
               // undefined there. The size check comes first.
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// "VID_1A86" -> 0x1A86: the prefix, then exactly four hex digits.
std::optional<std::uint16_t> IdAfter(std::string_view token, std::string_view prefix) {
    // The prefix must be followed by exactly four characters. Both "VID_1A8" and "VID_1A866" give
    // nothing.
    if (!StartsWithIgnoringCase(token, prefix) || token.size() != prefix.size() + 4)
        return std::nullopt;
    const char* first = token.data() + prefix.size();
    const char* last = token.data() + token.size();
    std::uint16_t id = 0;
    // Base 16 accepts lower-case digits too. Four digits cannot overflow uint16_t, and end != last
    // rejects a text such as "VID_1A8G".
    const auto [end, error] = std::from_chars(first, last, id, 16);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return id;
}

// The hardware part of a device id: what stands between the first and the second backslash.
std::string_view HardwarePart(std::string_view deviceId) {
    const auto start = deviceId.find('\\');
    // With no backslash the hardware part is empty, and UsbIdsFromDeviceId finds no ids.
    if (start == std::string_view::npos)
        return {};
    const auto rest = deviceId.substr(start + 1);
    // With no second backslash, substr runs to the end, so the whole remainder is used.
    return rest.substr(0, rest.find('\\'));
}

} // namespace

std::optional<UsbIds> UsbIdsFromDeviceId(std::string_view deviceId) {
    std::optional<std::uint16_t> vendor;
    std::optional<std::uint16_t> product;
    std::string_view rest = HardwarePart(deviceId);
    // Tokens split on '&' or '+', and the first match of each prefix is kept. So
    // "PID_7523&VID_1A86" still yields both ids, and unrelated tokens are skipped.
    while (!rest.empty()) {
        const auto end = rest.find_first_of("&+");
        const std::string_view token = rest.substr(0, end);
        // After the last token, rest becomes empty and the loop ends.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!vendor)
            vendor = IdAfter(token, "VID_");
        if (!product)
            product = IdAfter(token, "PID_");
    }
    // Only a pair is useful; a vendor without a product gives nothing.
    if (!vendor || !product)
        return std::nullopt;
    return UsbIds{*vendor, *product};
}

std::optional<std::string_view> KnownDeviceName(UsbIds ids) {
    const auto found = std::find_if(kKnownDevices.begin(), kKnownDevices.end(),
                                    [&](const KnownDevice& device) { return device.ids == ids; });
    if (found == kKnownDevices.end())
        return std::nullopt;
    return found->name;
}

std::string PortTooltip(const std::string& description, std::optional<UsbIds> ids) {
    // Without ids, or with unknown ones, the description comes back unchanged, even when empty.
    const auto known = ids ? KnownDeviceName(*ids) : std::nullopt;
    if (!known)
        return description;
    // An empty first line would only push the name down.
    if (description.empty())
        return std::string(*known);
    // The description stays exactly as given on the first line, with the known name on the second.
    return description + "\n" + std::string(*known);
}

} // namespace trevanic
