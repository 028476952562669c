// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace trevanic::testing {

// What the real tools printed, stdout and stderr on one pipe, flashing the simulated ESP boards on a
// pseudo-terminal: esptool 4.8.1 on the TTGO's command line (esptool run directly) and on the
// NodeMCU's (python3 -I upload.py, esptool in-process). Only the port (/dev/ttyUSB0) and the
// folders have been renamed.
struct ToolRecording {
    // Short key for the case, equal to the constant's name in lower snake case (kESP32Ok is
    // "esp32_ok"), so a failing data-driven test can name the recording it replayed. Every entry
    // in both arrays has a distinct name.
    std::string_view name;
    // Views into raw string literals, which have static storage, so the views stay valid for the
    // whole run and the arrays below can copy them freely. Each output ends with a newline because
    // the closing delimiter sits on its own line. The empty-file cases still end in "Leaving..."
    // like a success.
    std::string_view output;
    // The code the tool exited with. In these recordings, successes and empty files give 0. Fatal
    // errors from esptool run directly give 2, and every failure through upload.py gives 1. An
    // empty file therefore cannot be told from a real write by this value alone; only the output
    // shows that nothing was written.
    int exitStatus;
};

// TTGO: 20000 random bytes written at 0x1000.
inline constexpr ToolRecording kESP32Ok{"esp32_ok", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP32-D0WD-V3 (revision v3.0)
Features: WiFi, BT, Dual Core, 240MHz, VRef calibration in efuse, Coding Scheme None
Crystal is 40MHz
MAC: 24:0a:c4:12:34:56
Uploading stub...
Running stub...
Stub running...
Changing baud rate to 921600
Changed.
Configuring flash size...
Flash will be erased from 0x00001000 to 0x00005fff...
Warning: Image file at 0x1000 doesn't look like an image file, so not changing any flash settings.
Compressed 20000 bytes to 20016...
Writing at 0x00001000... (50 %)
Writing at 0x00004ff9... (100 %)
Wrote 20000 bytes (20016 compressed) at 0x00001000 in 0.0 seconds (effective 21063.0 kbit/s)...
Hash of data verified.

Leaving...
Hard resetting via RTS pin...
)REC",
                                        0};

// TTGO: an empty file: nothing is written and esptool exits 0.
inline constexpr ToolRecording kESP32Empty{"esp32_empty", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP32-D0WD-V3 (revision v3.0)
Features: WiFi, BT, Dual Core, 240MHz, VRef calibration in efuse, Coding Scheme None
Crystal is 40MHz
MAC: 24:0a:c4:12:34:56
Uploading stub...
Running stub...
Stub running...
Changing baud rate to 921600
Changed.
Configuring flash size...
Flash will be erased from 0x00001000 to 0x00000fff...
WARNING: File empty.bin is empty

Leaving...
Hard resetting via RTS pin...
)REC",
                                           0};

// TTGO: a board that never answers.
inline constexpr ToolRecording kESP32Silent{"esp32_silent", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.
...................................

A fatal error occurred: Failed to connect to ESP32: No serial data received.
For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html
)REC",
                                            2};

// TTGO: an ESP8266 on the ESP32 line.
inline constexpr ToolRecording kESP32WrongChip{"esp32_wrong_chip", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.


A fatal error occurred: This chip is ESP8266 not ESP32. Wrong --chip argument?
)REC",
                                               2};

// TTGO: an ESP32 that boots its application (with a reset that waits, set through ESPTOOL_CFGFILE).
inline constexpr ToolRecording kESP32WrongBootMode{"esp32_wrong_boot_mode", R"REC(esptool.py v4.8.1
Loaded custom configuration from /opt/trevanic/reset.cfg (set with ESPTOOL_CFGFILE)
Serial port /dev/ttyUSB0
Connecting......................................

A fatal error occurred: Failed to connect to ESP32: Wrong boot mode detected (0x13)! The chip needs to be in download mode.
For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html
)REC",
                                                   2};

// TTGO: an ESP32 in download mode whose answers never arrive (the same reset).
inline constexpr ToolRecording kESP32NoSyncReply{"esp32_no_sync_reply", R"REC(esptool.py v4.8.1
Loaded custom configuration from /opt/trevanic/reset.cfg (set with ESPTOOL_CFGFILE)
Serial port /dev/ttyUSB0
Connecting......................................

A fatal error occurred: Failed to connect to ESP32: Download mode successfully detected, but getting no sync reply: The serial TX path seems to be down.
For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html
)REC",
                                                 2};

// TTGO: a board that stores one byte wrong.
inline constexpr ToolRecording kESP32MD5Mismatch{"esp32_md5_mismatch", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP32-D0WD-V3 (revision v3.0)
Features: WiFi, BT, Dual Core, 240MHz, VRef calibration in efuse, Coding Scheme None
Crystal is 40MHz
MAC: 24:0a:c4:12:34:56
Uploading stub...
Running stub...
Stub running...
Changing baud rate to 921600
Changed.
Configuring flash size...
Flash will be erased from 0x00001000 to 0x00005fff...
Warning: Image file at 0x1000 doesn't look like an image file, so not changing any flash settings.
Compressed 20000 bytes to 20016...
Writing at 0x00001000... (50 %)
Writing at 0x00004ff9... (100 %)
Wrote 20000 bytes (20016 compressed) at 0x00001000 in 0.0 seconds (effective 25352.8 kbit/s)...
File  md5: ab66fd1840acdc303f1e8c3c2e2bc998
Flash md5: 39da7ae7946bed4c4d8597d14971e4bb
MD5 of 0xFF is 4bf4a2691be9397dafb70994d631802e

A fatal error occurred: MD5 of file does not match data in flash!
)REC",
                                                 2};

// TTGO: a board that stops answering after the first block of the write.
inline constexpr ToolRecording kESP32Stopped{"esp32_stopped", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP32-D0WD-V3 (revision v3.0)
Features: WiFi, BT, Dual Core, 240MHz, VRef calibration in efuse, Coding Scheme None
Crystal is 40MHz
MAC: 24:0a:c4:12:34:56
Uploading stub...
Running stub...
Stub running...
Changing baud rate to 921600
Changed.
Configuring flash size...
Flash will be erased from 0x00001000 to 0x00005fff...
Warning: Image file at 0x1000 doesn't look like an image file, so not changing any flash settings.
Compressed 20000 bytes to 20016...
Writing at 0x00001000... (50 %)
Writing at 0x00004ff9... (100 %)
Traceback (most recent call last):
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 1314, in _main
    main()
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 1036, in main
    operation_func(esp, args)
  File "/opt/trevanic/tools/esptool/esptool/cmds.py", line 646, in write_flash
    esp.flash_defl_block(block, seq, timeout=timeout)
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 127, in inner
    return func(*args, **kwargs)
           ^^^^^^^^^^^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 1132, in flash_defl_block
    self.check_command(
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 510, in check_command
    val, data = self.command(op, data, chk, timeout=timeout)
                ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 479, in command
    p = self.read()
        ^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 412, in read
    return next(self._slip_reader)
           ^^^^^^^^^^^^^^^^^^^^^^^
StopIteration

A fatal error occurred: The chip stopped responding.
)REC",
                                             2};

// TTGO: a port that does not exist.
inline constexpr ToolRecording kESP32NoPort{"esp32_no_port", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB7

A fatal error occurred: Could not open /dev/ttyUSB7, the port is busy or doesn't exist.
([Errno 2] could not open port /dev/ttyUSB7: [Errno 2] No such file or directory: '/dev/ttyUSB7')

Hint: Check if the port is correct and ESP connected

)REC",
                                            2};

// NodeMCU: 20000 random bytes written at 0x0.
inline constexpr ToolRecording kNodeMcuOk{"nodemcu_ok", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP8266EX
Features: WiFi
Crystal is 26MHz
MAC: 5c:cf:7f:12:34:56
Uploading stub...
Running stub...
Stub running...
Configuring flash size...
Flash will be erased from 0x00000000 to 0x00004fff...
Compressed 20000 bytes to 20016...
Writing at 0x00000000... (50 %)
Writing at 0x00003ff9... (100 %)
Wrote 20000 bytes (20016 compressed) at 0x00000000 in 0.0 seconds (effective 44641.0 kbit/s)...
Hash of data verified.

Leaving...
Hard resetting via RTS pin...
)REC",
                                          0};

// NodeMCU: an empty file.
inline constexpr ToolRecording kNodeMcuEmpty{"nodemcu_empty", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP8266EX
Features: WiFi
Crystal is 26MHz
MAC: 5c:cf:7f:12:34:56
Uploading stub...
Running stub...
Stub running...
Configuring flash size...
Flash will be erased from 0x00000000 to -0x0000001...
WARNING: File empty.bin is empty

Leaving...
Hard resetting via RTS pin...
)REC",
                                             0};

// NodeMCU: a board that never answers.
inline constexpr ToolRecording kNodeMcuSilent{"nodemcu_silent", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.
...................................
Traceback (most recent call last):
  File "/opt/trevanic/tools/upload.py", line 80, in <module>
    esptool.main(cmdline)
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 803, in main
    esp = esp or get_default_connected_device(
                 ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 1199, in get_default_connected_device
    _esp.connect(before, connect_attempts)
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 745, in connect
    raise FatalError(
esptool.util.FatalError: Failed to connect to ESP8266: No serial data received.
For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html
)REC",
                                              1};

// NodeMCU: an ESP32 on the NodeMCU line.
inline constexpr ToolRecording kNodeMcuWrongChip{"nodemcu_wrong_chip", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Traceback (most recent call last):
  File "/opt/trevanic/tools/upload.py", line 80, in <module>
    esptool.main(cmdline)
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 803, in main
    esp = esp or get_default_connected_device(
                 ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 1199, in get_default_connected_device
    _esp.connect(before, connect_attempts)
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 774, in connect
    raise FatalError(
esptool.util.FatalError: This chip is ESP32 not ESP8266. Wrong --chip argument?
)REC",
                                                 1};

// NodeMCU: a board that stores one byte wrong.
inline constexpr ToolRecording kNodeMcuMD5Mismatch{"nodemcu_md5_mismatch", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP8266EX
Features: WiFi
Crystal is 26MHz
MAC: 5c:cf:7f:12:34:56
Uploading stub...
Running stub...
Stub running...
Configuring flash size...
Flash will be erased from 0x00000000 to 0x00004fff...
Compressed 20000 bytes to 20016...
Writing at 0x00000000... (50 %)
Writing at 0x00003ff9... (100 %)
Wrote 20000 bytes (20016 compressed) at 0x00000000 in 0.0 seconds (effective 76268.7 kbit/s)...
File  md5: ab66fd1840acdc303f1e8c3c2e2bc998
Flash md5: 39da7ae7946bed4c4d8597d14971e4bb
MD5 of 0xFF is 4bf4a2691be9397dafb70994d631802e
Traceback (most recent call last):
  File "/opt/trevanic/tools/upload.py", line 80, in <module>
    esptool.main(cmdline)
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 1036, in main
    operation_func(esp, args)
  File "/opt/trevanic/tools/esptool/esptool/cmds.py", line 724, in write_flash
    raise FatalError("MD5 of file does not match data in flash!")
esptool.util.FatalError: MD5 of file does not match data in flash!
)REC",
                                                   1};

// NodeMCU: a board that stops answering after the first block of the write.
inline constexpr ToolRecording kNodeMcuStopped{"nodemcu_stopped", R"REC(esptool.py v4.8.1
Serial port /dev/ttyUSB0
Connecting...
Device PID identification is only supported on COM and /dev/ serial ports.
WARNING: Chip was NOT reset. Setting RTS/DTR lines is not supported for port '/dev/ttyUSB0'. Set --before and --after arguments to 'no_reset' and switch to bootloader manually to avoid this warning.

Chip is ESP8266EX
Features: WiFi
Crystal is 26MHz
MAC: 5c:cf:7f:12:34:56
Uploading stub...
Running stub...
Stub running...
Configuring flash size...
Flash will be erased from 0x00000000 to 0x00004fff...
Compressed 20000 bytes to 20016...
Writing at 0x00000000... (50 %)
Writing at 0x00003ff9... (100 %)
Traceback (most recent call last):
  File "/opt/trevanic/tools/upload.py", line 80, in <module>
    esptool.main(cmdline)
  File "/opt/trevanic/tools/esptool/esptool/__init__.py", line 1036, in main
    operation_func(esp, args)
  File "/opt/trevanic/tools/esptool/esptool/cmds.py", line 646, in write_flash
    esp.flash_defl_block(block, seq, timeout=timeout)
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 127, in inner
    return func(*args, **kwargs)
           ^^^^^^^^^^^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 1132, in flash_defl_block
    self.check_command(
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 510, in check_command
    val, data = self.command(op, data, chk, timeout=timeout)
                ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 479, in command
    p = self.read()
        ^^^^^^^^^^^
  File "/opt/trevanic/tools/esptool/esptool/loader.py", line 412, in read
    return next(self._slip_reader)
           ^^^^^^^^^^^^^^^^^^^^^^^
StopIteration
)REC",
                                               1};

// NodeMCU: upload.py without its esptool folder.
inline constexpr ToolRecording kNodeMcuHelpersMissing{
    "nodemcu_helpers_missing", R"REC(pyserial or esptool directories not found next to this upload.py tool.
)REC",
    1};

// The nine TTGO cases, replayed as esptool run on its own. It covers three cases that the NodeMCU
// list does not: the wrong boot mode, the missing sync reply and the port that does not exist. The
// last of these stops right after the "Serial port" line, with no "Connecting...".
inline constexpr ToolRecording kEsptoolRecordings[] = {
    kESP32Ok,          kESP32Empty,       kESP32Silent,  kESP32WrongChip, kESP32WrongBootMode,
    kESP32NoSyncReply, kESP32MD5Mismatch, kESP32Stopped, kESP32NoPort};
// The seven NodeMCU cases, replayed as upload.py. Its failures end in a Python traceback instead
// of "A fatal error occurred:", and the stopped board's output ends at "StopIteration" with no
// closing message. The last entry never reaches esptool at all: its output is the single line from
// upload.py.
inline constexpr ToolRecording kUploadPyRecordings[] = {
    kNodeMcuOk,          kNodeMcuEmpty,   kNodeMcuSilent,        kNodeMcuWrongChip,
    kNodeMcuMD5Mismatch, kNodeMcuStopped, kNodeMcuHelpersMissing};

} // namespace trevanic::testing
