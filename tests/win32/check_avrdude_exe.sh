#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The avrdude.exe of the download: it imports Windows' own DLLs only (so it runs from the tools
# folder with nothing beside it), carries no symbols, and runs under Wine as avrdude 7.1.
#   check_avrdude_exe.sh path/to/avrdude.exe
set -euo pipefail
exe=$1
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# Windows' own DLLs, msvcrt being the C runtime every Windows has. hid.dll and setupapi.dll would
# be Windows' too, but mean the USB HID programmers were built in, which needs optional libraries.
system_dlls='^(kernel32|user32|advapi32|ws2_32|msvcrt)\.dll$'
mapfile -t imports < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[[ ${#imports[@]} -gt 0 ]] || fail "no import table in $exe"
for dll in "${imports[@]}"; do
    [[ ${dll,,} =~ $system_dlls ]] || fail "imports $dll: only Windows' core DLLs are expected"
done
echo "imports: ${imports[*]}"

if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then
    fail "not stripped: it holds debug sections"
fi
if [[ -n $(x86_64-w64-mingw32-nm "$exe" 2>/dev/null | head -n 1) ]]; then
    fail "not stripped: it holds a symbol table"
fi

status=0
help=$(wine "$exe" -? 2>&1) || status=$?
[[ $status -eq 0 ]] || fail "'avrdude.exe -?' under Wine exited $status"
version=$(tr -d '\r' <<< "$help" | tail -n 1)
[[ $version == "avrdude version 7.1, URL: <https://github.com/avrdudes/avrdude>" ]] ||
    fail "last line of 'avrdude.exe -?' is '$version'"
exit $failed
