// SPDX-License-Identifier: MIT
#include "devices/usb_ids.h"

#include <algorithm>
#include <array>

namespace trevanic {

namespace {

struct KnownDevice {
    UsbIds ids;
    std::string_view name;
};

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

} // namespace

std::optional<std::string_view> KnownDeviceName(UsbIds ids) {
    const auto found = std::find_if(kKnownDevices.begin(), kKnownDevices.end(),
                                    [&](const KnownDevice& device) { return device.ids == ids; });
    if (found == kKnownDevices.end())
        return std::nullopt;
    return found->name;
}

std::string PortTooltip(const std::string& description, std::optional<UsbIds> ids) {
    const auto known = ids ? KnownDeviceName(*ids) : std::nullopt;
    if (!known)
        return description;
    // An empty first line would only push the name down.
    if (description.empty())
        return std::string(*known);
    return description + "\n" + std::string(*known);
}

} // namespace trevanic
