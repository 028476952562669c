#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer as a user meets it, under Wine: a silent install into a folder with a space in
# its name, the Start menu entry and the entry in the list of installed apps, the installed
# program started from that entry flashing the simulated Uno, then a silent uninstall that leaves
# nothing of the program but the user's settings; and /REMOVESETTINGS, which takes those too.
# Runs inside with_fake_unos.sh (a good board on PORT).
#   installer_round_trip.sh SETUP.exe STAGED_FOLDER DRIVER.exe PORT
set -euo pipefail
setup=$1 staged=$2 driver=$3 port=$4
: "${WINEPREFIX:?runs inside the Wine prefix of scripts/test-windows}"
: "${TREVANIC_FAKE_UNO_FOLDER:?runs inside with_fake_unos.sh}"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trevanic'
settings_key='HKCU\Software\VB and VBA Program Settings\Trevanic'
folder='C:\Trevanic Test\Apps\Trevanic'
unix_folder=$(winepath -u "$folder")
programs=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
shortcut="$programs/Trevanic.lnk"
scratch=$(winepath -u "$TREVANIC_FAKE_UNO_FOLDER")

registry_has() { wine reg query "$1" > /dev/null 2>&1; }
registry_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
# The uninstaller runs from a copy in the temporary folder and returns at once: wait for its work.
wait_until_gone() {
    for _ in $(seq 300); do
        [[ -e $1 ]] || return 0
        sleep 0.1
    done
    return 1
}
# setup.exe reads /D= only last and unquoted, and Wine would quote an argument with a space: a
# batch file passes the line as it is.
run_batch() {
    printf '@%s\r\n' "$1" > "$scratch/run.bat"
    wine cmd /c "$(winepath -w "$scratch/run.bat")"
}

# Leftovers of an interrupted earlier run would pass for this one's work.
rm -rf "$(winepath -u 'C:\Trevanic Test')" "$shortcut"
wine reg delete "$uninstall_key" /f > /dev/null 2>&1 || true
wine reg delete "$settings_key" /f > /dev/null 2>&1 || true

echo "install into $folder"
run_batch "\"$(winepath -w "$setup")\" /S /D=$folder"
for _ in $(seq 300); do
    [[ -f $unix_folder/uninstall.exe ]] && break
    sleep 0.1
done
installed=$(cd "$unix_folder" && find . -type f ! -name uninstall.exe | sort)
expected=$(cd "$staged" && find . -type f | sort)
[[ $installed == "$expected" ]] || fail "installed files differ from the download's: $(diff <(echo "$expected") <(echo "$installed") || true)"
[[ -f $unix_folder/uninstall.exe ]] || fail "no uninstall.exe"
[[ -f $shortcut ]] || fail "no Start menu entry at $shortcut"
[[ $(registry_value "$uninstall_key" DisplayName) == Trevanic ]] || fail "no uninstall entry named Trevanic"
[[ $(registry_value "$uninstall_key" InstallLocation) == "$folder" ]] || fail "the uninstall entry names another folder"
[[ $(registry_value "$uninstall_key" QuietUninstallString) == "\"$folder\\uninstall.exe\" /S" ]] ||
    fail "QuietUninstallString is '$(registry_value "$uninstall_key" QuietUninstallString)'"

echo "flash through the program started from the Start menu"
wine "$driver" "$(winepath -w "$shortcut")" "$port" "$TREVANIC_FAKE_UNO_FOLDER\\flash-$port.bin" "$TREVANIC_FAKE_UNO_FOLDER" ||
    fail "the installed program did not flash the board"
registry_has "$settings_key\\Properties" || fail "the program kept no settings, so keeping them proves nothing"

echo "uninstall silently"
run_batch "\"$folder\\uninstall.exe\" /S"
wait_until_gone "$unix_folder" || fail "the program's folder is still there: $(ls -A "$unix_folder")"
[[ ! -e $shortcut ]] || fail "the Start menu entry is still there"
! registry_has "$uninstall_key" || fail "the uninstall entry is still there"
registry_has "$settings_key\\Properties" || fail "the user's settings went with the program"

echo "install into the default folder, uninstall with /REMOVESETTINGS"
run_batch "\"$(winepath -w "$setup")\" /S"
default_folder=$(registry_value "$uninstall_key" InstallLocation)
[[ $default_folder == *'\AppData\Local\Programs\Trevanic' ]] || fail "default folder is '$default_folder'"
run_batch "\"$default_folder\\uninstall.exe\" /S /REMOVESETTINGS"
wait_until_gone "$(winepath -u "$default_folder")" || fail "$default_folder is still there"
! registry_has "$settings_key" || fail "/REMOVESETTINGS left the settings"

rm -rf "$(winepath -u 'C:\Trevanic Test')"
exit $failed
