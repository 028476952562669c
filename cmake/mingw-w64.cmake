# SPDX-License-Identifier: MIT
# Cross-builds the Windows program with mingw-w64 (Debian's posix-threads flavour) and runs
# its test programs through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVANIC_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TREVANIC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVANIC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVANIC_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TREVANIC_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TREVANIC_WINE wine)
if(TREVANIC_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TREVANIC_WINE})
endif()

# Every program links statically, so it needs nothing beside Windows' own DLLs, also under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
