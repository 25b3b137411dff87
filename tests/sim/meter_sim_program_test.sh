#!/bin/sh
# SPDX-License-Identifier: MIT
# laserpower-meter-sim as a person runs it: its help, bad arguments refused, the link announced and served,
# and removed again on a stop.
set -u
program=$1
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$program" --help >"$dir/help" 2>"$dir/err"
status=$?
[ "$status" -eq 0 ] || fail "--help gave exit code $status"
head -n 1 "$dir/help" | grep -q '^Usage: .* --ports-dir DIR' || fail "--help printed: $(cat "$dir/help")"
[ ! -s "$dir/err" ] || fail "--help wrote to stderr: $(cat "$dir/err")"

"$program" --ports-dir "$dir" --com 0 >/dev/null 2>"$dir/err"
status=$?
[ "$status" -eq 2 ] || fail "bad arguments gave exit code $status"
grep -q '^Usage: ' "$dir/err" || fail "no usage after bad arguments"

"$program" --ports-dir "$dir/ports" --com 4 --unit W >"$dir/out" &
pid=$!
for _ in $(seq 100); do
    [ -s "$dir/out" ] && break
    sleep 0.05
done
device=$(readlink "$dir/ports/COM4") || fail "no link $dir/ports/COM4"
line=$(cat "$dir/out")
[ "$line" = "Simulated meter (W) on $device, linked as $dir/ports/COM4" ] || fail "announced: $line"

exec 3<>"$dir/ports/COM4"
stty raw -echo <&3
printf '?ST%%' >&3
reply=$(timeout 2 dd bs=1 count=1 <&3 2>/dev/null)
exec 3>&-
[ "$reply" = "2" ] || fail "status reply \"$reply\""

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
[ ! -L "$dir/ports/COM4" ] || fail "link left behind"
echo "PASS"
