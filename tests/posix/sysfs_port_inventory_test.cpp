// SPDX-License-Identifier: MIT
// The serial ports from a sysfs tree made for the test: what the command line lists without udev.
#include "posix/sysfs_port_inventory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace trevanic::posix {
namespace {

namespace fs = std::filesystem;

// Each test gets a throwaway tree shaped like sysfs under the temp directory, named by this
// process's pid, and points the inventory at it instead of the real /sys.
class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("trevanic-sysfs-" + std::to_string(::getpid()));
        // Removing first clears a tree that an earlier run left behind when it died before
        // TearDown, so stale ttys from that run cannot turn up in the list.
        fs::remove_all(root_);
        fs::create_directories(root_ / "class/tty");
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // Each attribute file ends in a newline, as sysfs files do, so the inventory has to read
        // past it: "1a86\n" must still come out as 0x1A86.
        std::ofstream(file) << text << "\n";
    }
    // A tty with its device at `device` (relative to the root) and that device's driver.
    void AddTty(const std::string& name, const std::string& device, const std::string& driver) {
        fs::create_directories(root_ / device);
        fs::create_directories(root_ / "bus/drivers" / driver);
        // This mirrors sysfs, where a tty reaches its device through class/tty/<name>/device and
        // the device names its driver through a driver link.
        fs::create_symlink(root_ / "bus/drivers" / driver, root_ / device / "driver");
        fs::create_directories(root_ / "class/tty" / name);
        fs::create_directory_symlink(root_ / device, root_ / "class/tty" / name / "device");
    }

    fs::path root_;
};

// Four ttys go in and two come out. tty0 has no device link. The presence check (the lambda)
// answers true only for /dev/ttyS0, so ttyS1 is dropped. The USB adapter is listed even though the
// check answers false for it.
TEST_F(SysfsTree, ListsUsbAdaptersWithTheirIdsAndUartsOnlyWhenPresent) {
    const std::string usb = "devices/pci0000:00/usb1/1-1.2";
    Write(root_ / usb / "idVendor", "1a86");
    Write(root_ / usb / "idProduct", "7523");
    Write(root_ / usb / "product", "USB2.0-Serial");
    Write(root_ / usb / "serial", "A50285BI");
    AddTty("ttyUSB0", usb + "/1-1.2:1.0/ttyUSB0", "ch341-uart");
    AddTty("ttyS0", "devices/pnp0/00:04", "serial8250");
    AddTty("ttyS1", "devices/platform/serial8250", "serial8250");
    fs::create_directories(root_ / "class/tty/tty0"); // a virtual terminal: no device

    SysfsPortInventory inventory(root_.string(), "/dev",
                                 [](const std::string& port) { return port == "/dev/ttyS0"; });
    auto ports = inventory.ListPortDetails();
    // The test sorts by port path so that its expectations hold whatever order the listing comes
    // back in.
    std::sort(ports.begin(), ports.end(),
              [](const PortDetails& a, const PortDetails& b) { return a.entry.port < b.entry.port; });
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].entry, (SerialPortEntry{"/dev/ttyS0", "", std::nullopt}));
    EXPECT_EQ(ports[1].entry, (SerialPortEntry{"/dev/ttyUSB0", "USB2.0-Serial", UsbIds{0x1A86, 0x7523}}));
    EXPECT_EQ(ports[1].serialNumber, "A50285BI");
    // The location is the USB device's own folder name, "1-1.2", not the interface folder
    // "1-1.2:1.0" beneath it.
    EXPECT_EQ(ports[1].location, "1-1.2");
}

// With no product file, the description falls back to the manufacturer text.
TEST_F(SysfsTree, TakesTheMakerWhenTheAdapterNamesNoProduct) {
    const std::string usb = "devices/usb1/1-3";
    Write(root_ / usb / "idVendor", "0403");
    Write(root_ / usb / "idProduct", "6001");
    Write(root_ / usb / "manufacturer", "FTDI");
    AddTty("ttyUSB1", usb + "/1-3:1.0/ttyUSB1", "ftdi_sio");
    // This constructor takes only the root, and the expected "/dev/ttyUSB1" shows that names are
    // still mapped under /dev.
    SysfsPortInventory inventory(root_.string());
    const auto ports = inventory.ListPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0], (SerialPortEntry{"/dev/ttyUSB1", "FTDI", UsbIds{0x0403, 0x6001}}));
}

} // namespace
} // namespace trevanic::posix
