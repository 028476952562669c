#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# trevanic-cli.exe monitor under Wine on a COM port that leads to a simulated Uno: the board's
# greeting arrives as a line on standard output (opening the port resets the board), and
# unplugging the board ends the monitor with the port-not-found code.
#   cli_monitor_under_wine.sh TREVANIC_CLI_EXE COMn BOARDS_FOLDER   (run by with_fake_unos.sh)
set -euo pipefail
cli=$1 port=$2 boards=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

wine "$cli" monitor --port "$port" > "$out/stdout" 2> "$out/stderr" &
monitor=$!
for _ in $(seq 600); do # Wine may take seconds to start the program
    grep -q "^Blink ready" "$out/stdout" 2>/dev/null && break
    sleep 0.05
done
if ! grep -q "^Blink ready" "$out/stdout"; then
    echo "the board's greeting did not arrive; standard output:" >&2
    cat "$out/stdout" "$out/stderr" >&2
    kill "$monitor" 2>/dev/null || true
    exit 1
fi

kill "$(cat "$boards/$port.pid")" # the board is unplugged
status=0
for _ in $(seq 100); do
    kill -0 "$monitor" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$monitor" 2>/dev/null; then
    echo "the monitor still runs 5 s after its port went" >&2
    kill "$monitor"
    exit 1
fi
wait "$monitor" || status=$?
if [[ $status -ne 5 ]]; then
    echo "exit code $status, not 5 (port not found)" >&2
    cat "$out/stderr" >&2
    exit 1
fi
grep -q "is gone" "$out/stderr" || { echo "no line says the port is gone:" >&2; cat "$out/stderr" >&2; exit 1; }
echo "greeting shown, exit 5 after the port went"
