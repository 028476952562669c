// SPDX-License-Identifier: MIT
#include "devices/device_name.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// entry is nullopt where the name must not be taken for a serial port.
struct DeviceNameCase {
    std::string name;
    std::optional<SerialPortEntry> entry;
};

// The port comes from the parenthesis that starts with COM and the description from the text
// before it. The last character is dropped whatever it is, so "(COM5" loses its 5 and "(COM4]"
// keeps COM4; the character before "(" is dropped as well, which leaves "X(COM9)" with an empty
// description. Text after the parenthesis, as in the modem case, gives no entry.
TEST(ParseDeviceName, ReadsPortAndDescription) {
    const DeviceNameCase cases[] = {
        {"USB-SERIAL CH340 (COM3)", SerialPortEntry{"COM3", "USB-SERIAL CH340", std::nullopt}},
        {"Communications Port (COM1)", SerialPortEntry{"COM1", "Communications Port", std::nullopt}},
        {"Standard Serial over Bluetooth link (COM10)",
         SerialPortEntry{"COM10", "Standard Serial over Bluetooth link", std::nullopt}},
        {"COM Surrogate", std::nullopt},
        {"Modem (COM7) on COM bus", std::nullopt},
        {"Printer Port (LPT1)", std::nullopt},
        {"USB COMPOSITE DEVICE", std::nullopt},
        {"", std::nullopt},
        {"Silicon Labs CP210x (COM5", SerialPortEntry{"COM", "Silicon Labs CP210x", std::nullopt}},
        {"Odd device (COM4]", SerialPortEntry{"COM4", "Odd device", std::nullopt}},
        {"(COM9)", SerialPortEntry{"COM9", "", std::nullopt}},
        {"X(COM9)", SerialPortEntry{"COM9", "", std::nullopt}},
        {"USB-Gerät (COM4)", SerialPortEntry{"COM4", "USB-Gerät", std::nullopt}},
        // The character before the parenthesis and the last character are dropped whole.
        {"Gerät–(COM4)", SerialPortEntry{"COM4", "Gerät", std::nullopt}},
        {"Port ä(COM6ü", SerialPortEntry{"COM6", "Port ", std::nullopt}},
        {"ポート (COM8)", SerialPortEntry{"COM8", "ポート", std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDeviceName(c.name), c.entry) << c.name;
}

} // namespace
} // namespace trevanic
