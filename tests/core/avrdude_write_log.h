// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic::testing {

// What avrdude 7.1 printed for a real write of 1000 bytes into a simulated Uno on a pseudo-terminal
// (-v), read back and compared; the TIOCMGET lines come from the pseudo-terminal.
inline constexpr std::string_view kAvrdude71WriteLog = R"LOG(
avrdude: Version 7.1
         Copyright the AVRDUDE authors;
         see https://github.com/avrdudes/avrdude/blob/main/AUTHORS

         System wide configuration file is /etc/avrdude.conf
         User configuration file is ~/.avrduderc
         User configuration file does not exist or is not a regular file, skipping

         Using Port                    : /dev/pts/0
         Using Programmer              : arduino
         Overriding Baud Rate          : 115200
avrdude ser_set_dtr_rts() OS error: ioctl("TIOCMGET"): Inappropriate ioctl for device
avrdude ser_set_dtr_rts() OS error: ioctl("TIOCMGET"): Inappropriate ioctl for device
         AVR Part                      : ATmega328P
         Chip Erase delay              : 9000 us
         PAGEL                         : PD7
         BS2                           : PC2
         RESET disposition             : possible i/o
         RETRY pulse                   : SCK
         Serial program mode           : yes
         Parallel program mode         : yes
         Timeout                       : 200
         StabDelay                     : 100
         CmdexeDelay                   : 25
         SyncLoops                     : 32
         PollIndex                     : 3
         PollValue                     : 0x53
         Memory Detail                 :

                                           Block Poll               Page                       Polled
           Memory Type Alias    Mode Delay Size  Indx Paged  Size   Size #Pages MinW  MaxW   ReadBack
           ----------- -------- ---- ----- ----- ---- ------ ------ ---- ------ ----- ----- ---------
           eeprom                 65    20     4    0 no       1024    4      0  3600  3600 0xff 0xff
           flash                  65     6   128    0 yes     32768  128    256  4500  4500 0xff 0xff
           lfuse                   0     0     0    0 no          1    1      0  4500  4500 0x00 0x00
           hfuse                   0     0     0    0 no          1    1      0  4500  4500 0x00 0x00
           efuse                   0     0     0    0 no          1    1      0  4500  4500 0x00 0x00
           lock                    0     0     0    0 no          1    1      0  4500  4500 0x00 0x00
           signature               0     0     0    0 no          3    1      0     0     0 0x00 0x00
           calibration             0     0     0    0 no          1    1      0     0     0 0x00 0x00

         Programmer Type : Arduino
         Description     : Arduino for bootloader using STK500 v1 protocol
         Hardware Version: 3
         Firmware Version: 4.4

avrdude: AVR device initialized and ready to accept instructions
avrdude: device signature = 0x1e950f (probably m328p)
avrdude: reading input file img.hex for flash
         with 1000 bytes in 1 section within [0, 0x3e7]
         using 8 pages and 24 pad bytes
avrdude: writing 1000 bytes flash ...

Writing | ################################################## | 100% 0.00s

avrdude: 1000 bytes of flash written
avrdude: verifying flash memory against img.hex

Reading | ################################################## | 100% 0.00s

avrdude: 1000 bytes of flash verified
avrdude ser_set_dtr_rts() OS error: ioctl("TIOCMGET"): Inappropriate ioctl for device

avrdude done.  Thank you.

)LOG";

} // namespace trevanic::testing
