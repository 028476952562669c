#!/bin/sh
# SPDX-License-Identifier: MIT
# Fills a Trevanic tools folder with links to the flashing tools installed on this system:
#   link-tools.sh <tools folder>
# A tool already in the folder is kept; one that is not on this system is named and skipped.
set -eu
tools=$1
mkdir -p "$tools/python3"

link() { # <installed file, may be empty> <name in the tools folder>
    [ -e "$tools/$2" ] && return 0
    [ -L "$tools/$2" ] && rm "$tools/$2" # a link to a tool that has gone
    if [ -n "$1" ] && [ -e "$1" ]; then
        ln -s "$1" "$tools/$2"
    else
        echo "tools/$2: not on this system (see the README)"
    fi
}

newest_upload_py() {
    ls -d "$HOME"/.arduino15/packages/esp8266/hardware/esp8266/*/tools/upload.py 2>/dev/null | sort -V | tail -n 1
}

link /usr/bin/avrdude avrdude
link /etc/avrdude.conf avrdude.conf
link /usr/bin/python3 python3/python3
link "$(command -v esptool || command -v esptool.py || true)" esptool
link "$(newest_upload_py)" upload.py
