# SPDX-License-Identifier: MIT
# Copies a text file with Windows line endings, so Notepad shows its lines. Included, it gives
# windows_text(); run as a script it copies once:
#   cmake -DSOURCE=<file> -DTARGET=<file> -P windows_text.cmake
function(windows_text source target)
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${target}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    windows_text("${SOURCE}" "${TARGET}")
endif()
