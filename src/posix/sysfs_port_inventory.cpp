// SPDX-License-Identifier: MIT
#include "posix/sysfs_port_inventory.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace trevanic::posix {

namespace {

namespace fs = std::filesystem;

// A USB interface sits a level or two below its device; the device is the one with the ids.
constexpr int kLevelsUpToUsbDevice = 4;

// An unreadable or missing file gives an empty string. getline already drops the '\n', and
// trailing spaces and '\r' go too, so "Uno \r" becomes "Uno".
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The whole line must be hex and fit 16 bits: "2341" gives 0x2341, while "", "2341x" and "10000"
// give nothing.
std::optional<std::uint16_t> HexId(const fs::path& file) {
    const std::string text = FirstLine(file);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Level 0 is the device folder itself, so it and up to three parents are tried. The climb stops
// early at a path with no relative part, and an error from exists counts as absent.
std::optional<fs::path> UsbDeviceAbove(const fs::path& device) {
    fs::path at = device;
    for (int level = 0; level < kLevelsUpToUsbDevice && at.has_relative_path(); ++level) {
        std::error_code error;
        if (fs::exists(at / "idVendor", error) && fs::exists(at / "idProduct", error))
            return at;
        at = at.parent_path();
    }
    return std::nullopt;
}

// The driver link's last component names the driver. With no link the result is empty, so such a
// port is never taken for serial8250.
std::string DriverOf(const fs::path& device) {
    std::error_code error;
    const fs::path driver = fs::read_symlink(device / "driver", error);
    return error ? std::string() : driver.filename().string();
}

} // namespace

// Every path is built under these roots, so another tree can be listed in place of /sys and /dev.
// uartPresent_ is asked only about serial8250 ports.
SysfsPortInventory::SysfsPortInventory(std::string sysRoot, std::string devRoot,
                                       std::function<bool(const std::string&)> uartPresent)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)), uartPresent_(std::move(uartPresent)) {}

// Same ports in the same order, without the details.
std::vector<SerialPortEntry> SysfsPortInventory::ListPorts() {
    std::vector<SerialPortEntry> entries;
    for (auto& details : ListPortDetails())
        entries.push_back(std::move(details.entry));
    return entries;
}

std::vector<PortDetails> SysfsPortInventory::ListPortDetails() {
    std::vector<PortDetails> ports;
    std::error_code error;
    // A missing or unreadable class/tty leaves the list empty. Ports come in directory order,
    // unsorted.
    for (const auto& tty : fs::directory_iterator(fs::path(sysRoot_) / "class/tty", error)) {
        std::error_code unreadable;
        // The canonical path is the real device folder, so parent_path climbs the device tree
        // rather than the class links.
        const fs::path device = fs::canonical(tty.path() / "device", unreadable);
        if (unreadable)
            continue; // a virtual terminal, a pseudo-terminal: no device behind it
        PortDetails port;
        // Named after the tty, e.g. ttyS0 becomes devRoot_/ttyS0; whether that node exists is not
        // checked.
        port.entry.port = devRoot_ + "/" + tty.path().filename().string();
        if (DriverOf(device) == "serial8250" && !uartPresent_(port.entry.port))
            continue;
        if (const auto usb = UsbDeviceAbove(device)) {
            const auto vendor = HexId(*usb / "idVendor");
            const auto product = HexId(*usb / "idProduct");
            // Ids are set only when both parse; one bad file leaves usb unset.
            if (vendor && product)
                port.entry.usb = UsbIds{*vendor, *product};
            // Falls back to the manufacturer when there is no product line; serialNumber and
            // location may stay empty.
            port.entry.description = FirstLine(*usb / "product");
            if (port.entry.description.empty())
                port.entry.description = FirstLine(*usb / "manufacturer");
            port.serialNumber = FirstLine(*usb / "serial");
            port.location = usb->filename().string();
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

// An 8250 driver claims every UART address the firmware names; only a port with a chip behind it
// says what type it is.
bool SysfsPortInventory::UartPresent(const std::string& devicePath) {
    // Non-blocking so the open does not wait for the line, and without becoming the controlling
    // terminal. A port that cannot be opened, for lack of permission too, counts as absent.
    const int descriptor = ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    serial_struct info{};
    // PORT_UNKNOWN means no chip answered at the address, and a failed ioctl counts the same.
    const bool present = ::ioctl(descriptor, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(descriptor);
    return present;
}

} // namespace trevanic::posix
