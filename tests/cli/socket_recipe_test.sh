#!/bin/sh
# SPDX-License-Identifier: MIT
# The protocol document's Python script, taken from the document as a reader copies it: with no
# meter shared and with a socket nobody serves it says why in a line, without a traceback; with
# `laserpower watch` holding the simulated meter, beside the socket a killed holder left, it finds
# the live one by itself and prints its readings. The script looks in the system's folder too,
# which on this machine may hold other meters: the copy tested looks in a folder of the test's.
# Usage: socket_recipe_test.sh LASERPOWER LASERPOWER_METER_SIM PROTOCOL_DOCUMENT
set -u
program=$1
sim=$2
document=$3
. "$(dirname "$0")/shell_test_support.sh"
dir=$(mktemp -d)
sim_pid= watch_pid=
trap 'end_and_remove $watch_pid $sim_pid' EXIT
command -v python3 >/dev/null || fail "python3 is missing"

sed -n '/^```python$/,/^```$/p' "$document" | sed '1d;$d' |
    sed "s#\"/run/laserpower\"#\"$dir/system\"#" >"$dir/readings.py"
[ -s "$dir/readings.py" ] || fail "no Python script in $document"
grep -q "$dir/system" "$dir/readings.py" || fail "the script no longer looks in /run/laserpower"
mkdir -m 0700 "$dir/runtime" "$dir/system"
recipe() {
    XDG_RUNTIME_DIR="$dir/runtime" timeout 10 python3 "$dir/readings.py" "$@" \
        >"$dir/out" 2>"$dir/err"
    status=$?
}

# A holder killed in its system folder left its socket: nobody answers there.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
    "$dir/system/dev-pts-998" || fail "cannot leave a dead holder's socket"
recipe
[ "$status" -eq 1 ] || fail "with no meter shared the script ended with $status: $(cat "$dir/err")"
grep -q "^Name the meter's socket: no laserpower shares a meter now" "$dir/err" ||
    fail "with no meter shared the script said: $(cat "$dir/err")"
recipe "$dir/runtime/dev-pts-999"
[ "$status" -eq 1 ] || fail "on a missing socket the script ended with $status: $(cat "$dir/err")"
grep -q "laserpower ports gives the sockets" "$dir/err" && ! grep -q Traceback "$dir/err" ||
    fail "on a missing socket the script said: $(cat "$dir/err")"

start_simulated_meter
LASERPOWER_PORTS_DIR="$dir/ports" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/runtime" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" watch >/dev/null 2>"$dir/watch.err" &
watch_pid=$!
for _ in $(seq 100); do
    [ -S "$dir/runtime/laserpower/dev-pts-"* ] 2>/dev/null && break
    sleep 0.05
done

# The script runs until stopped: its first line is enough.
XDG_RUNTIME_DIR="$dir/runtime" timeout 5 python3 "$dir/readings.py" 2>"$dir/err" |
    head -n 1 >"$dir/out"
grep -Eq '^[0-9-]+T[0-9:.]+[+-][0-9:]+ [0-9.]+ mW$' "$dir/out" ||
    fail "the script found no readings by itself: $(cat "$dir/out" "$dir/err" "$dir/watch.err")"
echo "PASS: a reading from $(ls "$dir/runtime/laserpower")"
