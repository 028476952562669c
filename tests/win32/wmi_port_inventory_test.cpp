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
    EXPECT_FALSE(PnpDeviceNames(L"ROOT\\CIMV2").empty());
}

TEST(WmiPortInventory, ListsAPortThatOnlyTheSerialPortMapKnows) {
    WmiPortInventory inventory;
    const auto entries = inventory.ListPorts();
    ExpectListedOnceWithoutDescription(entries, kMappedPort);
    std::set<std::string> names;
    for (const auto& entry : entries)
        EXPECT_TRUE(names.insert(entry.port).second) << entry.port << " is listed twice";
}

TEST(WmiPortInventory, AQueryThatFailsStillListsTheMappedPorts) {
    EXPECT_THROW(PnpDeviceNames(L"ROOT\\NoSuchNamespace"), std::runtime_error);
    WmiPortInventory inventory(L"ROOT\\NoSuchNamespace");
    std::vector<SerialPortEntry> entries;
    ASSERT_NO_THROW(entries = inventory.ListPorts());
    ExpectListedOnceWithoutDescription(entries, kMappedPort);
}

TEST(WmiPortInventory, TwoCallsGiveTheSameList) {
    WmiPortInventory inventory;
    EXPECT_EQ(inventory.ListPorts(), inventory.ListPorts());
}

} // namespace
} // namespace trevanic::win32
