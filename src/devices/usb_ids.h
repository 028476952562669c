// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevanic {

// The vendor and product ids a USB device reports.
struct UsbIds {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;

    bool operator==(const UsbIds&) const = default;
};

// The ids in a Windows plug-and-play device id: "USB\VID_1A86&PID_7523\5&1A2B3C&0&2", also the
// FTDI driver's "FTDIBUS\VID_0403+PID_6001+A50285BIA\0000"; nothing when it carries none.
std::optional<UsbIds> UsbIdsFromDeviceId(std::string_view deviceId);

// The board or adapter users know by these ids, with the boards that usually carry an adapter;
// nothing when unknown.
std::optional<std::string_view> KnownDeviceName(UsbIds ids);

// The port's tooltip: the description as its first line, exactly, and the recognised board or
// adapter on a second line when the ids are known.
std::string PortTooltip(const std::string& description, std::optional<UsbIds> ids);

} // namespace trevanic
