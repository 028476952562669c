// SPDX-License-Identifier: MIT
// The Uno's Optiboot bootloader as seen from the serial line: an STK500v1 request parser plus the
// ATmega328P's flash and EEPROM. No I/O here, so the protocol can be tested without a pty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fakeuno {

namespace stk {
inline constexpr std::uint8_t Ok = 0x10;
inline constexpr std::uint8_t Failed = 0x11;
inline constexpr std::uint8_t InSync = 0x14;
inline constexpr std::uint8_t NoSync = 0x15;
inline constexpr std::uint8_t CrcEop = 0x20;

inline constexpr std::uint8_t GetSync = 0x30;
inline constexpr std::uint8_t SetParameter = 0x40;
inline constexpr std::uint8_t GetParameter = 0x41;
inline constexpr std::uint8_t SetDevice = 0x42;
inline constexpr std::uint8_t SetDeviceExt = 0x45;
inline constexpr std::uint8_t EnterProgMode = 0x50;
inline constexpr std::uint8_t LeaveProgMode = 0x51;
inline constexpr std::uint8_t LoadAddress = 0x55;
inline constexpr std::uint8_t Universal = 0x56;
inline constexpr std::uint8_t ProgPage = 0x64;
inline constexpr std::uint8_t ReadPage = 0x74;
inline constexpr std::uint8_t ReadSign = 0x75;

inline constexpr std::uint8_t ParmHwVer = 0x80;
inline constexpr std::uint8_t ParmSwMajor = 0x81;
inline constexpr std::uint8_t ParmSwMinor = 0x82;
} // namespace stk

enum class Fault {
    None,
    NoSync,         // the bootloader never runs: every byte is swallowed
    WrongSignature, // an ATmega328 (non-P) answers: 1E 95 14
    CorruptRead,    // flash is stored correctly, but one byte reads back with bit 0 flipped
    CorruptStore,   // one flash cell stores bit 0 flipped; reads return what was stored
};

// Parses a --fail argument; nullopt for an unknown name.
std::optional<Fault> parseFault(std::string_view name);

class Optiboot {
public:
    static constexpr std::size_t FlashSize = 32 * 1024;
    static constexpr std::size_t EepromSize = 1024;
    // Optiboot 4.4, as shipped on the Uno.
    static constexpr std::uint8_t SwMajor = 4;
    static constexpr std::uint8_t SwMinor = 4;

    struct Response {
        std::vector<std::uint8_t> bytes;
        bool leftProgMode = false;
    };

    explicit Optiboot(Fault fault = Fault::None);

    // Takes one byte from the host. Returns the answer once a request is complete (or has broken
    // framing), nothing while a request is still arriving.
    std::optional<Response> feed(std::uint8_t byte);

    // A board reset: a half-received request is dropped. Memory survives, as it does on the chip.
    void reset();

    bool midRequest() const { return !request_.empty(); }
    const std::array<std::uint8_t, FlashSize>& flash() const { return flash_; }
    // The flash cell the corrupt-* faults act on: the first flash byte programmed since start.
    std::optional<std::size_t> faultyCell() const { return faultyCell_; }

private:
    std::optional<std::size_t> requestLength() const;
    Response execute();
    void progPage(std::uint8_t memType, const std::uint8_t* data, std::size_t length);
    void readPage(std::uint8_t memType, std::size_t length, std::vector<std::uint8_t>& out) const;

    Fault fault_;
    std::vector<std::uint8_t> request_;
    std::size_t byteAddress_ = 0;
    std::optional<std::size_t> faultyCell_;
    std::array<std::uint8_t, FlashSize> flash_;
    std::array<std::uint8_t, EepromSize> eeprom_;
};

} // namespace fakeuno
