#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the installed Trevanic, which keeps its tools folder beside the program.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Trevanic is a desktop program: start it in a graphical session (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    exit 1
fi
exec "$(dirname "$(readlink -f "$0")")/../lib/trevanic/trevanic" "$@"
