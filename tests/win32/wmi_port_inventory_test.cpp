// SPDX-License-Identifier: MIT
// Under Wine, WMI lists no COM port, so the ports come from the serial-port map. The test prefix
// maps COM7 through HKLM\Software\Wine\Ports (scripts/test-windows).
#include "win32/wmi_port_inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace trevanic::win32 {
namespace {

constexpr char kMappedPort[] = "COM7";

// Counts every entry for the port, then checks the description of the first one; a missing port
// fails the count and skips the description check.
void ExpectListedOnceWithoutDescription(const std::vector<SerialPortEntry>& entries,
                                        const std::string& port) {
    const auto count =
        std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.port == port; });
    EXPECT_EQ(count, 1) << port << " should be listed once";
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.port == port; });
    if (found != entries.end()) {
        EXPECT_EQ(found->description, "");
    }
}

TEST(WmiPortInventory, WmiAnswersTheDeviceQuery) {
    // A real WMI query; it passes only when at least one device comes back with a non-empty device
    // id.
    const auto devices = PnpDevices(L"ROOT\\CIMV2");
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const auto& d) {
        return !d.deviceId.empty();
    })) << "no device carries its device id";
}

// What WMI reports on a machine with boards plugged in, in WMI's order.
TEST(SerialPortsAmong, TakesTheComPortsInOrderWithTheirUsbIds) {
    // Entries without "(COMn)" in the name are dropped. The description is the name without that
    // suffix. USB and FTDIBUS ids yield the hex vendor and product numbers from VID and PID,
    // whether joined by '&' or '+'; ACPI, Bluetooth and an empty device id give no ids.
    const std::vector<PnpDevice> devices = {
        {L"USB Root Hub (USB 3.0)", L"USB\\ROOT_HUB30\\4&2F2B1E1&0&0"},
        {L"USB-SERIAL CH340 (COM5)", L"USB\\VID_1A86&PID_7523\\5&1A2B3C4D&0&2"},
        {L"Communications Port (COM1)", L"ACPI\\PNP0501\\1"},
        {L"USB Serial Port (COM3)", L"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"},
        {L"Arduino Uno (COM4)", L"USB\\VID_2341&PID_0043\\85736323838351F0B1E1"},
        {L"Standard Serial over Bluetooth link (COM9)",
         L"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0000\\7&1B2C&0&000000000000_00000000"},
        {L"USB Composite Device", L"USB\\VID_2341&PID_8036\\6&2C7B1F3A&0&1"},
        {L"Silicon Labs CP210x USB to UART Bridge (COM6)", L""},
    };
    const std::vector<SerialPortEntry> expected = {
        {"COM5", "USB-SERIAL CH340", UsbIds{0x1A86, 0x7523}},
        {"COM1", "Communications Port", std::nullopt},
        {"COM3", "USB Serial Port", UsbIds{0x0403, 0x6001}},
        {"COM4", "Arduino Uno", UsbIds{0x2341, 0x0043}},
        {"COM9", "Standard Serial over Bluetooth link", std::nullopt},
        {"COM6", "Silicon Labs CP210x USB to UART Bridge", std::nullopt},
    };
    // Comparing whole vectors checks the order as well as the contents.
    EXPECT_EQ(SerialPortsAmong(devices), expected);
}

TEST(WmiPortInventory, ListsAPortThatOnlyTheSerialPortMapKnows) {
    WmiPortInventory inventory;
    // The mapped port must appear once with an empty description, and no port may appear twice.
    const auto entries = inventory.ListPorts();
    ExpectListedOnceWithoutDescription(entries, kMappedPort);
    std::set<std::string> names;
    for (const auto& entry : entries)
        EXPECT_TRUE(names.insert(entry.port).second) << entry.port << " is listed twice";
}

TEST(WmiPortInventory, AQueryThatFailsStillListsTheMappedPorts) {
    // The query itself throws for an unknown namespace, but ListPorts must swallow that and still
    // return the ports from the serial-port map.
    EXPECT_THROW(PnpDevices(L"ROOT\\NoSuchNamespace"), std::runtime_error);
    WmiPortInventory inventory(L"ROOT\\NoSuchNamespace");
    std::vector<SerialPortEntry> entries;
    ASSERT_NO_THROW(entries = inventory.ListPorts());
    ExpectListedOnceWithoutDescription(entries, kMappedPort);
}

// Holds only if no port comes or goes between the two calls.
TEST(WmiPortInventory, TwoCallsGiveTheSameList) {
    WmiPortInventory inventory;
    EXPECT_EQ(inventory.ListPorts(), inventory.ListPorts());
}

} // namespace
} // namespace trevanic::win32
