// SPDX-License-Identifier: MIT
#include "devices/port_names.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// One row: in ShortPortName cases, devicePath is the input and shortName the expected result.
// PortDevicePath cases reuse the row with devicePath as the given name and shortName as the
// expected full path.
struct PortNameCase {
    Platform platform;
    std::string devicePath;
    std::string shortName;
};

TEST(ShortPortName, DropsTheDeviceFolderOnLinuxOnly) {
    // On Posix, only a name directly inside /dev/ is shortened. Deeper paths such as
    // /dev/serial/by-id/…, other folders, the bare "/dev/" and names already short stay as given,
    // and Windows names are never touched.
    const PortNameCase cases[] = {
        {Platform::Posix, "/dev/ttyUSB0", "ttyUSB0"},
        {Platform::Posix, "/dev/ttyACM1", "ttyACM1"},
        {Platform::Posix, "/dev/ttyS0", "ttyS0"},
        {Platform::Posix, "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0",
         "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0"},
        {Platform::Posix, "/dev/", "/dev/"},
        {Platform::Posix, "/tmp/ttyV0", "/tmp/ttyV0"},
        {Platform::Posix, "ttyUSB0", "ttyUSB0"},
        {Platform::Posix, "", ""},
        {Platform::Windows, "COM3", "COM3"},
        {Platform::Windows, "/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortPortName(c.devicePath, c.platform), c.shortName) << c.devicePath;
        // What the list shows must lead the command back to the same device.
        if (c.devicePath.starts_with("/")) {
            EXPECT_EQ(PortDevicePath(ShortPortName(c.devicePath, c.platform), c.platform), c.devicePath)
                << c.devicePath;
        }
    }
}

TEST(PortDevicePath, AddsTheDeviceFolderToABareLinuxName) {
    // Only a bare Posix name with no slash gets "/dev/" in front, so "pts/4" and any full path
    // stay as given. Empty text stays empty, and Windows names are never changed.
    const PortNameCase cases[] = {
        {Platform::Posix, "ttyUSB0", "/dev/ttyUSB0"},
        {Platform::Posix, "ttyS10", "/dev/ttyS10"},
        {Platform::Posix, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {Platform::Posix, "/tmp/ttyV0", "/tmp/ttyV0"},
        {Platform::Posix, "pts/4", "pts/4"},
        {Platform::Posix, "", ""},
        {Platform::Windows, "COM3", "COM3"},
        {Platform::Windows, "ttyUSB0", "ttyUSB0"},
        {Platform::Windows, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortDevicePath(c.devicePath, c.platform), c.shortName) << c.devicePath;
}

// Keeps only the port names, so a case compares order and nothing else.
std::vector<std::string> PortsOf(const std::vector<SerialPortEntry>& entries) {
    std::vector<std::string> ports;
    for (const auto& entry : entries)
        ports.push_back(entry.port);
    return ports;
}

SerialPortEntry Port(std::string port, std::optional<UsbIds> usb = std::nullopt) {
    // The second field is left empty; the USB ids are the only other detail a case sets.
    return {std::move(port), "", usb};
}

TEST(OrderPortsLikelyBoardFirst, PutsUsbAdaptersFirstEachGroupInNaturalOrder) {
    struct Case {
        std::string name;
        std::vector<SerialPortEntry> ports;
        std::vector<std::string> ordered;
    };
    // The first group holds ttyUSB and ttyACM names and any port with USB ids; everything else
    // follows. Within a group, digit runs compare by value (ttyUSB9 before ttyUSB10), letters
    // compare by byte (ttyACM0 before ttyUSB1, ttyUSB0 before ttyXRUSB0), and a shorter prefix
    // comes first.
    const Case cases[] = {
        {"the built-in UART no longer comes first",
         {Port("/dev/ttyS0"), Port("/dev/ttyUSB0")},
         {"/dev/ttyUSB0", "/dev/ttyS0"}},
        {"numbers by value",
         {Port("/dev/ttyS10"), Port("/dev/ttyS2"), Port("/dev/ttyS1"), Port("/dev/ttyUSB10"),
          Port("/dev/ttyUSB9")},
         {"/dev/ttyUSB9", "/dev/ttyUSB10", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS10"}},
        {"ACM and USB adapters share the first group",
         {Port("/dev/ttyS0"), Port("/dev/ttyUSB1"), Port("/dev/ttyACM0"), Port("/dev/ttyAMA0")},
         {"/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyAMA0", "/dev/ttyS0"}},
        {"any port with USB ids counts as an adapter",
         {Port("/dev/ttyS0"), Port("/dev/ttyXRUSB0", UsbIds{0x04E2, 0x1410}), Port("/dev/ttyUSB0")},
         {"/dev/ttyUSB0", "/dev/ttyXRUSB0", "/dev/ttyS0"}},
        {"short names order the same way", {Port("ttyS0"), Port("ttyACM0")}, {"ttyACM0", "ttyS0"}},
        {"leading zeros after the same value",
         {Port("/dev/ttyS01"), Port("/dev/ttyS1")},
         {"/dev/ttyS1", "/dev/ttyS01"}},
        {"a name that is a prefix of another first",
         {Port("/dev/ttyS0a"), Port("/dev/ttyS0")},
         {"/dev/ttyS0", "/dev/ttyS0a"}},
        {"nothing to order", {}, {}},
    };
    // Taken by copy, since the table is const and the ordering happens in place.
    for (auto c : cases) {
        OrderPortsLikelyBoardFirst(c.ports);
        EXPECT_EQ(PortsOf(c.ports), c.ordered) << c.name;
    }
}

// Entries with equal names keep their input order, and each keeps its own description and USB ids
// as it moves.
TEST(OrderPortsLikelyBoardFirst, KeepsEqualNamesInTheirOrderWithTheirDetails) {
    std::vector<SerialPortEntry> ports{{"/dev/ttyS0", "second UART", std::nullopt},
                                       {"/dev/ttyUSB0", "first", UsbIds{0x1A86, 0x7523}},
                                       {"/dev/ttyUSB0", "again", UsbIds{0x1A86, 0x7523}}};
    OrderPortsLikelyBoardFirst(ports);
    const std::vector<SerialPortEntry> expected{{"/dev/ttyUSB0", "first", UsbIds{0x1A86, 0x7523}},
                                                {"/dev/ttyUSB0", "again", UsbIds{0x1A86, 0x7523}},
                                                {"/dev/ttyS0", "second UART", std::nullopt}};
    EXPECT_EQ(ports, expected);
}

} // namespace
} // namespace trevanic
