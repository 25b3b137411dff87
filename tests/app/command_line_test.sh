#!/bin/sh
# SPDX-License-Identifier: MIT
# laserpower's command line on a machine with no display at all: help and version answer and
# exit 0, a plain start says why it cannot show the window and exits 1 instead of aborting.
# Usage: command_line_test.sh PROGRAM VERSION
set -u
program=$1
version=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program with no display of any kind, after the variable assignment in $1 (or none);
# the other arguments go to the program. Leaves its exit code in $status.
run_headless() {
    assignment=$1
    shift
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $assignment "$program" "$@" \
        >"$dir/out" 2>"$dir/err"
    status=$?
}

for option in --help -h; do
    run_headless "" "$option"
    [ "$status" -eq 0 ] || fail "$option gave exit code $status: $(cat "$dir/err")"
    head -n 1 "$dir/out" | grep -q '^Usage: laserpower ' || fail "$option printed: $(cat "$dir/out")"
    grep -q 'LASERPOWER_PORTS_DIR' "$dir/out" || fail "$option does not name LASERPOWER_PORTS_DIR"
    grep -q 'without$' "$dir/out" && grep -q '^one, the program says so and exits with 1' "$dir/out" ||
        fail "$option does not say how the window ends without a display"
done

run_headless "" --version
[ "$status" -eq 0 ] || fail "--version gave exit code $status: $(cat "$dir/err")"
[ "$(cat "$dir/out")" = "laserpower $version" ] || fail "--version printed: $(cat "$dir/out")"

# An empty variable is no display either.
for display in "" "DISPLAY=" "WAYLAND_DISPLAY="; do
    run_headless "$display"
    [ "$status" -eq 1 ] || fail "start without a display ($display) gave exit code $status"
    grep -q 'no display found' "$dir/err" || fail "start without a display said: $(cat "$dir/err")"
    grep -q 'ssh -X' "$dir/err" || fail "the no-display message does not name ssh -X"
    grep -q 'The subcommands need no display: laserpower --help lists them' "$dir/err" ||
        fail "the no-display message does not point at the subcommands: $(cat "$dir/err")"
    [ ! -s "$dir/out" ] || fail "start without a display wrote to stdout: $(cat "$dir/out")"
done
echo "PASS"
