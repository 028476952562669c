// SPDX-License-Identifier: MIT
#include "devices/usb_ids.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

TEST(KnownDeviceName, NamesTheBoardsAndAdaptersUsersPlugIn) {
    const std::pair<UsbIds, std::optional<std::string_view>> cases[] = {
        {{0x2341, 0x0043}, "Arduino Uno"},
        {{0x2341, 0x0001}, "Arduino Uno"},
        {{0x2A03, 0x0043}, "Arduino Uno"},
        {{0x2341, 0x0243}, "Arduino Uno"},
        {{0x2341, 0x0042}, "Arduino Mega 2560"},
        {{0x2341, 0x8036}, "Arduino Leonardo"},
        {{0x2341, 0x0058}, "Arduino Nano Every"},
        {{0x1A86, 0x7523}, "CH340 USB serial (Nano clones, NodeMCU v3)"},
        {{0x1A86, 0x5523}, "CH341 USB serial (Nano clones)"},
        {{0x1A86, 0x55D4}, "CH9102 USB serial (ESP32 boards)"},
        {{0x10C4, 0xEA60}, "CP210x USB serial (NodeMCU, ESP32 boards)"},
        {{0x0403, 0x6001}, "FTDI FT232R USB serial"},
        // Both ids must match: a known product id under another vendor is another device.
        {{0x0403, 0x0043}, std::nullopt},
        {{0x2341, 0x7523}, std::nullopt},
        {{0x1A86, 0x0000}, std::nullopt},
        {{0x0000, 0x0000}, std::nullopt},
        {{0x1D6B, 0x0002}, std::nullopt},
    };
    for (const auto& [ids, name] : cases)
        EXPECT_EQ(KnownDeviceName(ids), name) << std::hex << ids.vendor << ':' << ids.product;
}

TEST(PortTooltip, KeepsTheDescriptionFirstAndAddsTheRecognisedDevice) {
    struct Case {
        std::string description;
        std::optional<UsbIds> ids;
        std::string tooltip;
    };
    const Case cases[] = {
        {"USB2.0-Serial", UsbIds{0x1A86, 0x7523},
         "USB2.0-Serial\nCH340 USB serial (Nano clones, NodeMCU v3)"},
        {"Arduino Uno (COM3)", UsbIds{0x2341, 0x0043}, "Arduino Uno (COM3)\nArduino Uno"},
        {" odd  spacing ", UsbIds{0x0403, 0x6001}, " odd  spacing \nFTDI FT232R USB serial"},
        {"USB Hub", UsbIds{0x1D6B, 0x0002}, "USB Hub"},
        {"ttyS0", std::nullopt, "ttyS0"},
        {"", std::nullopt, ""},
        {"", UsbIds{0x10C4, 0xEA60}, "CP210x USB serial (NodeMCU, ESP32 boards)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortTooltip(c.description, c.ids), c.tooltip) << c.description;
}

} // namespace
} // namespace trevanic
