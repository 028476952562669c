#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""fake-esp: an ESP32 or ESP8266 behind a pseudo-terminal, for tests that run esptool without a
board attached.

It plays the ROM loader (SLIP framing, sync, register reads that describe the chip, RAM download)
and, once esptool has sent its flasher stub, the stub (compressed and plain flash writes, MD5 of a
flash region), over a 4 MB flash. Prints the pty's path as one line on stdout once it is ready,
then serves until SIGTERM, SIGINT or SIGHUP.
"""

import argparse
import hashlib
import os
import pty
import select
import signal
import struct
import sys
import termios
import time
import tty
import zlib
import fcntl

FLASH_SIZE = 4 * 1024 * 1024
SECTOR = 4096

# Commands of the ROM loader and the stub.
FLASH_BEGIN, FLASH_DATA, FLASH_END = 0x02, 0x03, 0x04
MEM_BEGIN, MEM_END, MEM_DATA = 0x05, 0x06, 0x07
SYNC, WRITE_REG, READ_REG = 0x08, 0x09, 0x0A
SPI_SET_PARAMS, SPI_ATTACH, CHANGE_BAUDRATE = 0x0B, 0x0D, 0x0F
FLASH_DEFL_BEGIN, FLASH_DEFL_DATA, FLASH_DEFL_END, SPI_FLASH_MD5 = 0x10, 0x11, 0x12, 0x13

CHIP_MAGIC_REGISTER = 0x40001000
OHAI = b"\xc0OHAI\xc0"

FAULTS = {
    "silent": "never answers anything",
    "wrong-boot-mode": "prints the ROM's boot text of a normal (SPI) boot at each reset and never syncs",
    "download-no-sync": "prints the boot text of download mode at each reset but never answers a sync",
    "corrupt-byte": "stores the first byte written with bit 0 flipped, so the MD5 check fails",
    "slow-write": "takes 0.2 s over each block of flash data",
    "stop-mid-write": "stops answering anything after the first block of flash data",
}

# What the ESP32's ROM prints after a reset, by fault. An ESP8266 in the wrong mode is played as a
# silent board: esptool 4.8.1 does not look for its boot text.
BOOT_TEXT = {
    ("esp32", "wrong-boot-mode"): b"ets Jun  8 2016 00:22:57\r\n\r\nrst:0x1 (POWERON_RESET),boot:0x13 "
    b"(SPI_FAST_FLASH_BOOT)\r\nflash read err, 1000\r\n",
    ("esp32", "download-no-sync"): b"ets Jun  8 2016 00:22:57\r\n\r\nrst:0x1 (POWERON_RESET),boot:0x3 "
    b"(DOWNLOAD_BOOT(UART0/UART1/SDIO_REI_REO_V2))\r\nwaiting for download\r\n",
}


class Chip:
    """What tells one chip from the other: its registers, SPI block and ROM reply size."""

    def __init__(self, name, mac):
        self.name = name
        m = mac
        if name == "esp32":
            self.rom_status_bytes = 4
            self.sync_value = 0x55201207
            self.spi_base = 0x3FF42000
            self.spi_w0 = 0x80
            self.registers = {
                CHIP_MAGIC_REGISTER: 0x00F01D83,
                0x3FF5A00C: 0x0000A200,
                0x3FF5A014: 0x00100000,
                0x3FF6607C: 0x96042000,
                0x3FF5A010: 0x00001151,
                0x3FF5A018: 0,
                0x3FF40014: 347,
                # MAC bytes 1-2 in word 2, bytes 3-6 in word 1.
                0x3FF5A008: 0x00F50000 | (m[0] << 8) | m[1],
                0x3FF5A004: (m[2] << 24) | (m[3] << 16) | (m[4] << 8) | m[5],
            }
        else:
            self.rom_status_bytes = 2
            self.sync_value = 0x20120707
            self.spi_base = 0x60000200
            self.spi_w0 = 0x40
            self.registers = {
                CHIP_MAGIC_REGISTER: 0xFFF0C101,
                # The OUI, then bytes 4-5 and byte 6.
                0x3FF0005C: (m[0] << 16) | (m[1] << 8) | m[2],
                0x3FF00054: (m[3] << 8) | m[4],
                0x3FF00050: m[5] << 24,
                0x3FF00058: 0,
                0x60000014: 451,
            }


def slip_encode(payload):
    return b"\xc0" + payload.replace(b"\xdb", b"\xdb\xdd").replace(b"\xc0", b"\xdb\xdc") + b"\xc0"


class SlipDecoder:
    def __init__(self):
        self.packet = None
        self.escaped = False

    def feed(self, data):
        """The complete packets in data (bytes outside a packet are dropped)."""
        packets = []
        for byte in data:
            if self.packet is None:
                if byte == 0xC0:
                    self.packet = bytearray()
                continue
            if self.escaped:
                self.packet.append({0xDC: 0xC0, 0xDD: 0xDB}.get(byte, byte))
                self.escaped = False
            elif byte == 0xDB:
                self.escaped = True
            elif byte == 0xC0:
                if self.packet:
                    packets.append(bytes(self.packet))
                    self.packet = None
                # An empty packet is the end of one and the start of the next.
            else:
                self.packet.append(byte)
        return packets


class Board:
    def __init__(self, args, send, trace):
        self.chip = Chip(args.chip, args.mac)
        self.fault = args.fail
        self.flash_out = args.flash_out
        self.send = send
        self.trace = trace
        self.flash = bytearray(b"\xff" * FLASH_SIZE)
        self.spi = {}
        self.stub = False
        self.write_at = 0
        self.inflater = None
        self.blocks_written = 0
        self.corrupted = False
        self.gone_quiet = False
        self.paced = args.paced
        self.baud = 115200

    # The ROM after a reset: a pty carries none, so a sync is taken as the start of a new session.
    def reset_to_rom(self):
        self.stub = False
        self.baud = 115200
        self.inflater = None
        self.spi = {}

    def reply(self, op, value=0, data=b"", error=0):
        status_size = 2 if self.stub else self.chip.rom_status_bytes
        status = bytes([1 if error else 0, error]) + b"\x00" * (status_size - 2)
        body = data + status
        self.send(slip_encode(struct.pack("<BBHI", 1, op, len(body), value) + body))

    def boot(self):
        """A flush of the input alone is how esptool resets the chip: the ROM prints its boot text."""
        text = BOOT_TEXT.get((self.chip.name, self.fault))
        if text:
            self.trace("reset: boot text")
            self.send(text)

    def handle(self, packet):
        if len(packet) < 8 or packet[0] != 0:
            self.trace("ignored packet of %d bytes" % len(packet))
            return
        if self.fault in ("silent", "wrong-boot-mode", "download-no-sync") or self.gone_quiet:
            return
        op, size, _checksum = struct.unpack_from("<BHI", packet, 1)
        data = packet[8 : 8 + size]
        if self.paced:
            # The time its bytes take on the wire, framing left out.
            time.sleep(len(packet) * 10 / self.baud)
        self.trace("request 0x%02X, %d bytes" % (op, len(data)))
        handler = {
            SYNC: self.on_sync,
            READ_REG: self.on_read_reg,
            WRITE_REG: self.on_write_reg,
            MEM_BEGIN: self.on_ack,
            MEM_DATA: self.on_ack,
            MEM_END: self.on_mem_end,
            CHANGE_BAUDRATE: self.on_change_baudrate,
            SPI_SET_PARAMS: self.on_ack,
            SPI_ATTACH: self.on_ack,
            FLASH_BEGIN: self.on_flash_begin,
            FLASH_DEFL_BEGIN: self.on_flash_begin,
            FLASH_DATA: self.on_flash_data,
            FLASH_DEFL_DATA: self.on_flash_data,
            FLASH_END: self.on_flash_end,
            FLASH_DEFL_END: self.on_flash_end,
            SPI_FLASH_MD5: self.on_md5,
        }.get(op)
        if handler is None:
            self.reply(op, error=0xFF if self.stub else 0x05)
            return
        handler(op, data)

    def on_ack(self, op, _data):
        self.reply(op)

    def on_change_baudrate(self, op, data):
        self.reply(op)
        (self.baud,) = struct.unpack_from("<I", data)

    def on_sync(self, op, _data):
        self.reset_to_rom()
        for _ in range(8):
            self.reply(op, self.chip.sync_value)

    def on_read_reg(self, op, data):
        (address,) = struct.unpack_from("<I", data)
        self.reply(op, self.register(address))

    def register(self, address):
        offset = address - self.chip.spi_base
        if offset == 0:
            return 0  # the SPI command is done as soon as it is given
        if offset == self.chip.spi_w0:
            # The JEDEC id of a 4 MB Winbond flash after RDID; SFDP reads nothing special.
            return 0x001640EF if self.spi.get(0x24, 0) & 0xFF == 0x9F else 0
        if 0 < offset < 0x100:
            return self.spi.get(offset, 0)
        return self.chip.registers.get(address, 0)

    def on_write_reg(self, op, data):
        address, value = struct.unpack_from("<II", data)
        offset = address - self.chip.spi_base
        if 0 <= offset < 0x100:
            self.spi[offset] = value
        self.reply(op)

    def on_mem_end(self, op, _data):
        self.reply(op)
        if not self.stub:
            self.stub = True
            self.trace("stub running")
            self.send(OHAI)

    def on_flash_begin(self, op, data):
        size, _blocks, _block_size, offset = struct.unpack_from("<IIII", data)
        if size and offset + size > FLASH_SIZE:
            self.reply(op, error=0xC2 if self.stub else 0x06)
            return
        if size:
            first = offset - offset % SECTOR
            end = -(-(offset + size) // SECTOR) * SECTOR
            self.flash[first:end] = b"\xff" * (end - first)
        self.write_at = offset
        self.inflater = zlib.decompressobj() if op == FLASH_DEFL_BEGIN else None
        self.blocks_written = 0
        self.reply(op)

    def on_flash_data(self, op, data):
        length, seq = struct.unpack_from("<II", data)
        block = data[16 : 16 + length]
        chunk = self.inflater.decompress(block) if op == FLASH_DEFL_DATA and self.inflater else block
        if self.fault == "corrupt-byte" and chunk and not self.corrupted:
            chunk = bytes([chunk[0] ^ 1]) + chunk[1:]
            self.corrupted = True
        self.flash[self.write_at : self.write_at + len(chunk)] = chunk
        self.write_at += len(chunk)
        self.blocks_written += 1
        self.trace("block %d: %d bytes, now at 0x%X" % (seq, len(chunk), self.write_at))
        if self.fault == "slow-write":
            time.sleep(0.2)
        if self.fault == "stop-mid-write" and self.blocks_written >= 2:
            # The first block was answered; from this one on the board says nothing.
            self.gone_quiet = True
            self.save()
            return
        self.reply(op)

    def on_flash_end(self, op, _data):
        self.save()
        self.reply(op)

    def on_md5(self, op, data):
        address, size = struct.unpack_from("<II", data)
        digest = hashlib.md5(self.flash[address : address + size]).digest()
        if self.stub:
            self.reply(op, data=digest)
        else:
            self.reply(op, data=digest.hex().encode())

    def save(self):
        if self.flash_out:
            temporary = self.flash_out + ".part"
            with open(temporary, "wb") as out:
                out.write(self.flash)
            os.replace(temporary, self.flash_out)


def mac_address(text):
    parts = text.split(":")
    if len(parts) != 6:
        raise argparse.ArgumentTypeError("a MAC is six hex bytes joined by ':'")
    return [int(part, 16) for part in parts]


def parse_arguments():
    faults = "\n".join("  %-17s %s" % item for item in FAULTS.items())
    parser = argparse.ArgumentParser(
        prog="fake-esp",
        description=__doc__,
        epilog="faults (--fail):\n" + faults,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("--chip", choices=["esp32", "esp8266"], default="esp32")
    parser.add_argument("--mac", type=mac_address, help="default 24:0a:c4:12:34:56 (ESP32), "
                        "5c:cf:7f:12:34:56 (ESP8266)")
    parser.add_argument("--link", help="also make this path a symlink to the pty (removed on exit)")
    parser.add_argument("--flash-out", help="write the 4 MB flash here after each write and on exit")
    parser.add_argument("--fail", choices=sorted(FAULTS), help="behave like a broken board")
    parser.add_argument("--paced", action="store_true", help="answer a request no sooner than a real "
                        "line carries it: 10 bits a byte at 115200 baud, or the rate esptool changed to")
    parser.add_argument("--trace", action="store_true", help="log requests on stderr")
    args = parser.parse_args()
    if args.mac is None:
        args.mac = mac_address("24:0a:c4:12:34:56" if args.chip == "esp32" else "5c:cf:7f:12:34:56")
    return args


def main():
    args = parse_arguments()
    master, slave = pty.openpty()
    # The slave stays open here for good: otherwise the master would see a hang-up each time
    # esptool closes the port.
    tty.setraw(slave)
    # Packet mode turns esptool's flushes into status bytes, so a reset can be seen.
    fcntl.ioctl(master, termios.TIOCPKT, struct.pack("i", 1))
    device = os.ttyname(slave)
    if args.link:
        if os.path.islink(args.link):
            os.unlink(args.link)
        os.symlink(device, args.link)

    def trace(text):
        if args.trace:
            sys.stderr.write("%.3f %s\n" % (time.monotonic(), text))
            sys.stderr.flush()

    def send(data):
        try:
            os.write(master, data)
        except OSError as error:
            trace("write failed: %s" % error)

    board = Board(args, send, trace)
    stop = []
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _frame: stop.append(number))
    print(device, flush=True)

    decoder = SlipDecoder()
    while not stop:
        try:
            ready, _, _ = select.select([master], [], [], 0.2)
        except InterruptedError:
            continue
        if not ready:
            continue
        try:
            data = os.read(master, 65536)
        except OSError:
            time.sleep(0.01)
            continue
        if not data:
            continue
        if data[0] != termios.TIOCPKT_DATA:
            status = data[0]
            if status & termios.TIOCPKT_FLUSHREAD and not status & termios.TIOCPKT_FLUSHWRITE:
                board.boot()
            continue
        for packet in decoder.feed(data[1:]):
            board.handle(packet)

    board.save()
    if args.link and os.path.islink(args.link) and os.readlink(args.link) == device:
        os.unlink(args.link)
    return 0


if __name__ == "__main__":
    sys.exit(main())
