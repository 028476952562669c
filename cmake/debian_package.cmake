# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build folder. Its documentation folder holds the
# copyright (the licence in Debian's machine-readable format), the changelog and the third-party
# notice. The dependencies are computed from the program's libraries; the flashing tools are only
# recommended, since Trevanic finds them at run time and a user may keep their own.
include(GNUInstallDirs)

set(TREVANIC_MAINTAINER "Trevanic developers <trevanic@users.noreply.github.com>")
set(TREVANIC_HOMEPAGE "https://github.com/trevanic/trevanic")
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/trevanic)
set(debian_files ${CMAKE_BINARY_DIR}/debian)

# Debian's copyright format wants the licence text indented by one space, empty lines as " .".
# LICENSE starts with its title and the copyright line; the format gives the latter a field.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
list(GET licence_lines 2 copyright_line)
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holders "${copyright_line}")
list(SUBLIST licence_lines 4 -1 licence_lines)
set(licence_text "")
foreach(line IN LISTS licence_lines)
    if(line STREQUAL "")
        string(APPEND licence_text " .\n")
    else()
        string(APPEND licence_text " ${line}\n")
    endif()
endforeach()
file(WRITE ${debian_files}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Trevanic
Source: ${TREVANIC_HOMEPAGE}

Files: *
Copyright: ${copyright_holders}
License: Expat
${licence_text}")

# A native package's changelog; gzip -n keeps names and times out, so every build packs the same.
file(WRITE ${debian_files}/changelog
"trevanic (${PROJECT_VERSION}) unstable; urgency=medium

  * Tools found at run time: the tools folder first, then the system's avrdude,
    python3, esptool and the ESP8266 core's upload.py.
  * Desktop entry, icons and AppStream metainfo under the id
    ${TREVANIC_APP_ID}.

 -- ${TREVANIC_MAINTAINER}  Wed, 03 Jan 2024 12:00:00 +0000
")
find_program(TREVANIC_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${debian_files}/changelog.gz
    COMMAND ${TREVANIC_GZIP} -9nkf ${debian_files}/changelog
    DEPENDS ${debian_files}/changelog
    VERBATIM)
add_custom_target(trevanic_changelog ALL DEPENDS ${debian_files}/changelog.gz)

install(FILES ${debian_files}/copyright ${debian_files}/changelog.gz ${PROJECT_SOURCE_DIR}/THIRD-PARTY
        DESTINATION ${doc_folder})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevanic)
set(CPACK_PACKAGE_VENDOR "Trevanic developers")
set(CPACK_PACKAGE_CONTACT "${TREVANIC_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writes firmware into Arduino and ESP boards")
set(CPACK_PACKAGE_DESCRIPTION
    "Trevanic writes a firmware image into a microcontroller board over a serial
port with one click: pick the port, the board (Arduino Uno/Nano, NodeMCU 1.0
or TTGO LoRa32 ESP32) and the hex or bin file, press Upload and read the
verdict. It runs the board's flashing tool (avrdude, the ESP8266 core's
upload.py or esptool) and shows its output in a console window. trevanic-cli
does the same from scripts, with one exit code per cause and JSON lines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TREVANIC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TREVANIC_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avrdude, python3")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
