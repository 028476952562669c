#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command (a Windows test under Wine) while simulated Unos answer on Wine COM ports: each
# port becomes a link in the Wine prefix's dosdevices to a fake-uno's pseudo-terminal. Each
# board writes its flash to <folder>\flash-COMn.bin (Windows would take COMn.bin for the port);
# the command finds that folder, as a Windows path, in TREVANIC_FAKE_UNO_FOLDER.
#   with_fake_unos.sh FAKE_UNO SCRATCH_FOLDER COMn[:fake-uno option,...]... -- COMMAND...
# e.g. COM6:--fail,corrupt-store or COM9:--paced.
set -euo pipefail
fake_uno=$1 scratch=$2
shift 2
: "${WINEPREFIX:?runs inside the Wine prefix of scripts/test-windows: WINEPREFIX is not set}"

boards=()
while [[ $# -gt 0 && $1 != -- ]]; do
    boards+=("$1")
    shift
done
[[ $# -gt 1 ]] || { echo "usage: $0 FAKE_UNO SCRATCH COMn[:options]... -- COMMAND..." >&2; exit 2; }
shift

rm -rf "$scratch"
mkdir -p "$scratch"
pids=()
stop_boards() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_boards EXIT

for board in "${boards[@]}"; do
    port=${board%%:*}
    options=()
    [[ $board == *:* ]] && IFS=, read -r -a options <<< "${board#*:}"
    link="$WINEPREFIX/dosdevices/${port,,}"
    "$fake_uno" --link "$link" --flash-out "$scratch/flash-$port.bin" "${options[@]}" \
        > "$scratch/$port.out" 2> "$scratch/$port.log" &
    pids+=($!)
    echo $! > "$scratch/$port.pid" # for a command that unplugs a board
    for _ in $(seq 100); do
        [[ -s "$scratch/$port.out" ]] && break
        sleep 0.05
    done
    [[ -s "$scratch/$port.out" ]] || { echo "fake-uno for $port did not start:" >&2; cat "$scratch/$port.log" >&2; exit 1; }
done

TREVANIC_FAKE_UNO_FOLDER=$(winepath -w "$scratch")
export TREVANIC_FAKE_UNO_FOLDER
status=0
"$@" || status=$?
if [[ $status -ne 0 ]]; then
    for board in "${boards[@]}"; do
        port=${board%%:*}
        echo "--- fake-uno on $port (last lines of its trace)"
        tail -n 15 "$scratch/$port.log"
    done
fi
exit $status
