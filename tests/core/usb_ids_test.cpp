// SPDX-License-Identifier: MIT
#include "devices/usb_ids.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// KnownDeviceName answers only for listed vendor and product pairs. Several pairs share one name,
// as the four Uno rows show, and any unlisted pair, including zeros or a hub's ids, gives no name.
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
    // A failing row is reported by its ids in hexadecimal, the way the table writes them.
    for (const auto& [ids, name] : cases)
        EXPECT_EQ(KnownDeviceName(ids), name) << std::hex << ids.vendor << ':' << ids.product;
}

// Only USB and FTDIBUS device ids are read, in either letter case, with & or + between the parts.
// Each id must be exactly four hex digits, so 752, 75230, 1A8G and +1A8 are rejected, as is a
// missing PID. The ids must follow the enumerator directly: the same text later in the id, or with
// no enumerator, gives nothing, while a missing instance part is accepted.
TEST(UsbIdsFromDeviceId, ReadsTheIdsOfUsbAndFtdiDeviceIds) {
    const std::pair<std::string_view, std::optional<UsbIds>> cases[] = {
        {R"(USB\VID_1A86&PID_7523\5&1A2B3C4D&0&2)", UsbIds{0x1A86, 0x7523}},
        {R"(USB\VID_2341&PID_0043\85736323838351F0B1E1)", UsbIds{0x2341, 0x0043}},
        // One interface of a composite device.
        {R"(USB\VID_2341&PID_8036&MI_00\6&2C7B1F3A&0&0000)", UsbIds{0x2341, 0x8036}},
        {R"(FTDIBUS\VID_0403+PID_6001+A50285BIA\0000)", UsbIds{0x0403, 0x6001}},
        {R"(usb\vid_10c4&pid_ea60\0001)", UsbIds{0x10C4, 0xEA60}},
        {R"(USB\VID_1A86&PID_55D4)", UsbIds{0x1A86, 0x55D4}},
        // No USB ids, or not in the shape a USB device reports them.
        {R"(ACPI\PNP0501\1)", std::nullopt},
        {R"(BTHENUM\{00001101-0000-1000-8000-00805F9B34FB}_VID&0001005D_PID&223B\7&1B2C&0&0)", std::nullopt},
        {R"(ROOT\PORTS\0000)", std::nullopt},
        {R"(USB\VID_1A86\5&1A2B3C4D&0&2)", std::nullopt},
        {R"(USB\VID_1A86&PID_752\1)", std::nullopt},
        {R"(USB\VID_1A86&PID_75230\1)", std::nullopt},
        {R"(USB\VID_1A8G&PID_7523\1)", std::nullopt},
        {R"(USB\VID_+1A8&PID_7523\1)", std::nullopt},
        // Ids in the instance part are a serial number's letters, not the device's ids.
        {R"(SWD\MMDEVAPI\VID_1A86&PID_7523)", std::nullopt},
        {"VID_1A86&PID_7523", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [deviceId, ids] : cases)
        EXPECT_EQ(UsbIdsFromDeviceId(deviceId), ids) << deviceId;
}

// The description is kept verbatim, spacing included, as the first line. A recognised device adds
// its name after a newline, and unknown or absent ids add nothing. An empty description yields the
// bare name with no leading newline.
TEST(PortTooltip, KeepsTheDescriptionFirstAndAddsTheRecognisedDevice) {
    struct Case {
        std::string description;
        // Empty when the port has no USB ids to read.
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
