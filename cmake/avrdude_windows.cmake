# SPDX-License-Identifier: MIT
# avrdude.exe for the Windows download, cross-built from the avrdude 7.1 release source with this
# project's mingw-w64 toolchain: static, stripped, serial programmers only. Debian 12 ships the
# same version, so both programs see the same tool output.
#
#   -DTREVANIC_AVRDUDE_SOURCE=path/to/avrdude-7.1.tar.gz
#
# Sets TREVANIC_AVRDUDE_FOLDER (avrdude.exe, avrdude.conf, the licence texts and the source offer,
# all as they go into the tools folder) and the target avrdude_windows that fills it.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake)

set(TREVANIC_AVRDUDE_VERSION 7.1)
set(TREVANIC_AVRDUDE_SHA256 63844c39ae6fbd2a709765628d9553cd38258f880fe9898d5386ea3861dd330d)
set(TREVANIC_AVRDUDE_RELEASE_URL https://github.com/avrdudes/avrdude/archive/refs/tags/v7.1.tar.gz)

get_filename_component(avrdude_source "${TREVANIC_AVRDUDE_SOURCE}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
if(NOT EXISTS "${avrdude_source}")
    message(FATAL_ERROR "TREVANIC_AVRDUDE_SOURCE: ${avrdude_source} does not exist. "
                        "Give the avrdude ${TREVANIC_AVRDUDE_VERSION} source tarball (${TREVANIC_AVRDUDE_RELEASE_URL}).")
endif()
# Checked here rather than only at build time, so a wrong file is named before anything is built.
file(SHA256 "${avrdude_source}" avrdude_sha256)
if(NOT avrdude_sha256 STREQUAL TREVANIC_AVRDUDE_SHA256)
    message(FATAL_ERROR "TREVANIC_AVRDUDE_SOURCE: ${avrdude_source} is not the avrdude ${TREVANIC_AVRDUDE_VERSION} "
                        "release source: its SHA-256 is ${avrdude_sha256}, expected ${TREVANIC_AVRDUDE_SHA256} "
                        "(${TREVANIC_AVRDUDE_RELEASE_URL}).")
endif()

find_program(TREVANIC_FLEX flex)
find_program(TREVANIC_BISON bison)
if(NOT TREVANIC_FLEX OR NOT TREVANIC_BISON)
    message(FATAL_ERROR "avrdude's build needs flex and bison: sudo apt-get install flex bison")
endif()

set(TREVANIC_AVRDUDE_FOLDER ${CMAKE_BINARY_DIR}/avrdude)
set(avrdude_prefix ${CMAKE_BINARY_DIR}/avrdude-build)

# Every optional library off: mingw-w64 ships a libhid.a (Windows' hid.dll) that would otherwise
# pull in the HID programmers and two more DLLs. A cached value that is not *-NOTFOUND keeps
# find_library from searching.
set(no_optional_libraries)
foreach(library HAVE_LIBELF HAVE_LIBUSB HAVE_LIBUSB_1_0 HAVE_LIBUSB_WIN32 HAVE_LIBHID HAVE_LIBHIDAPI
                HAVE_LIBFTDI HAVE_LIBFTDI1 HAVE_LIBREADLINE)
    list(APPEND no_optional_libraries -D${library}=OFF)
endforeach()

ExternalProject_Add(avrdude_windows
    URL "${avrdude_source}"
    URL_HASH SHA256=${TREVANIC_AVRDUDE_SHA256}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    PREFIX ${avrdude_prefix}
    # GIT_DIR: avrdude asks git for its commit, and inside this work tree it would get ours.
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env GIT_DIR=/nonexistent
        ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G ${CMAKE_GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
        -DHAVE_PARPORT=OFF -DHAVE_LINUXGPIO=OFF -DHAVE_LINUXSPI=OFF -DUSE_EXTERNAL_LIBS=OFF
        -DUSE_STATIC_LIBS=ON -DBUILD_SHARED_LIBS=OFF ${no_optional_libraries}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target avrdude conf
    INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVANIC_AVRDUDE_FOLDER}
    COMMAND ${CMAKE_STRIP} -o ${TREVANIC_AVRDUDE_FOLDER}/avrdude.exe <BINARY_DIR>/src/avrdude.exe
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/src/avrdude.conf ${TREVANIC_AVRDUDE_FOLDER}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=<SOURCE_DIR>/COPYING -DTARGET=${TREVANIC_AVRDUDE_FOLDER}/avrdude-COPYING.txt
        -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    BUILD_BYPRODUCTS ${TREVANIC_AVRDUDE_FOLDER}/avrdude.exe ${TREVANIC_AVRDUDE_FOLDER}/avrdude.conf
                     ${TREVANIC_AVRDUDE_FOLDER}/avrdude-COPYING.txt
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_OUTPUT_ON_FAILURE ON)

# avrintel.c and avrintel.h are GPL-3.0, so the binary as a whole goes out under GPL-3.0 terms:
# its text beside avrdude's own COPYING (GPL-2.0), and where the source is.
set(TREVANIC_GPL3_TEXT /usr/share/common-licenses/GPL-3)
windows_text(${TREVANIC_GPL3_TEXT} ${TREVANIC_AVRDUDE_FOLDER}/avrdude-GPL-3.txt)
get_filename_component(TREVANIC_AVRDUDE_TARBALL_NAME "${avrdude_source}" NAME)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/avrdude-SOURCE.txt
               ${TREVANIC_AVRDUDE_FOLDER}/avrdude-SOURCE.txt @ONLY NEWLINE_STYLE CRLF)
# The corresponding source goes out beside the download.
set(TREVANIC_AVRDUDE_SOURCE_COPY ${CMAKE_BINARY_DIR}/avrdude-${TREVANIC_AVRDUDE_VERSION}.tar.gz)
configure_file("${avrdude_source}" ${TREVANIC_AVRDUDE_SOURCE_COPY} COPYONLY)

set(TREVANIC_AVRDUDE_FILES avrdude.exe avrdude.conf avrdude-COPYING.txt avrdude-GPL-3.txt avrdude-SOURCE.txt)
