// SPDX-License-Identifier: MIT
#include "optiboot.h"

#include <algorithm>

namespace fakeuno {

std::optional<Fault> parseFault(std::string_view name) {
    if (name == "no-sync")
        return Fault::NoSync;
    if (name == "wrong-signature")
        return Fault::WrongSignature;
    if (name == "corrupt-byte")
        return Fault::CorruptRead;
    if (name == "corrupt-store")
        return Fault::CorruptStore;
    return std::nullopt;
}

Optiboot::Optiboot(Fault fault) : fault_(fault) {
    flash_.fill(0xFF);
    eeprom_.fill(0xFF);
}

void Optiboot::reset() {
    request_.clear();
}

// Length of the request without its CRC_EOP, once the bytes that tell it have arrived.
std::optional<std::size_t> Optiboot::requestLength() const {
    switch (request_[0]) {
    case stk::GetParameter:
        return 2;
    case stk::SetParameter:
    case stk::LoadAddress:
        return 3;
    case stk::ReadPage:
        return 4;
    case stk::Universal:
        return 5;
    case stk::SetDevice:
        return 21;
    case stk::SetDeviceExt:
        // The first parameter counts the parameters, itself included (avrdude sends 4 or 5).
        if (request_.size() < 2)
            return std::nullopt;
        return 1 + std::max<std::size_t>(request_[1], 1);
    case stk::ProgPage:
        if (request_.size() < 3)
            return std::nullopt;
        return 4 + (std::size_t{request_[1]} << 8 | request_[2]);
    default:
        // Optiboot treats everything else as a bare command.
        return 1;
    }
}

std::optional<Optiboot::Response> Optiboot::feed(std::uint8_t byte) {
    if (fault_ == Fault::NoSync)
        return std::nullopt;
    if (request_.empty()) {
        request_.push_back(byte);
        return std::nullopt;
    }
    auto length = requestLength();
    if (!length || request_.size() < *length) {
        request_.push_back(byte);
        return std::nullopt;
    }
    if (byte == stk::CrcEop) {
        Response response = execute();
        request_.clear();
        return response;
    }
    // Framing is broken. The offending byte may well be the start of the host's next request
    // (a stray byte before GET_SYNC), so it is kept rather than thrown away with the rest.
    request_.assign(1, byte);
    return Response{{stk::NoSync}, false};
}

Optiboot::Response Optiboot::execute() {
    Response response;
    auto& out = response.bytes;
    out.push_back(stk::InSync);
    switch (request_[0]) {
    case stk::GetParameter:
        // Optiboot knows only its own version; anything else reads as 3.
        out.push_back(request_[1] == stk::ParmSwMajor   ? SwMajor
                      : request_[1] == stk::ParmSwMinor ? SwMinor
                                                        : 3);
        break;
    case stk::LoadAddress:
        // A word address for flash and, as Optiboot and avrdude agree, for EEPROM too.
        byteAddress_ = 2 * (std::size_t{request_[2]} << 8 | request_[1]);
        break;
    case stk::Universal:
        out.push_back(0x00);
        break;
    case stk::ProgPage:
        progPage(request_[3], request_.data() + 4, request_.size() - 4);
        break;
    case stk::ReadPage:
        readPage(request_[3], std::size_t{request_[1]} << 8 | request_[2], out);
        break;
    case stk::ReadSign:
        out.push_back(0x1E);
        out.push_back(0x95);
        out.push_back(fault_ == Fault::WrongSignature ? 0x14 : 0x0F);
        break;
    case stk::LeaveProgMode:
        response.leftProgMode = true;
        break;
    default:
        // GET_SYNC, SET_DEVICE(_EXT), ENTER_PROGMODE and the rest only need an acknowledgement.
        break;
    }
    out.push_back(stk::Ok);
    return response;
}

void Optiboot::progPage(std::uint8_t memType, const std::uint8_t* data, std::size_t length) {
    if (memType == 'E') {
        for (std::size_t i = 0; i < length; ++i)
            eeprom_[(byteAddress_ + i) % EepromSize] = data[i];
        return;
    }
    // Like Optiboot, anything that is not EEPROM goes to flash.
    for (std::size_t i = 0; i < length; ++i) {
        std::size_t cell = (byteAddress_ + i) % FlashSize;
        if (!faultyCell_)
            faultyCell_ = cell;
        std::uint8_t value = data[i];
        if (fault_ == Fault::CorruptStore && cell == *faultyCell_)
            value ^= 0x01;
        flash_[cell] = value;
    }
}

void Optiboot::readPage(std::uint8_t memType, std::size_t length, std::vector<std::uint8_t>& out) const {
    for (std::size_t i = 0; i < length; ++i) {
        if (memType == 'E') {
            out.push_back(eeprom_[(byteAddress_ + i) % EepromSize]);
            continue;
        }
        std::size_t cell = (byteAddress_ + i) % FlashSize;
        std::uint8_t value = flash_[cell];
        if (fault_ == Fault::CorruptRead && faultyCell_ == cell)
            value ^= 0x01;
        out.push_back(value);
    }
}

} // namespace fakeuno
