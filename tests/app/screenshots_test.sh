#!/bin/sh
# SPDX-License-Identifier: MIT
# The headless screenshots of the window: all eleven are drawn, the run they record leaves no
# journal among the operator's, where the program's next start would tell of it as a lost run, and
# nothing touches the operator's settings.
# Usage: screenshots_test.sh PROGRAM
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$dir/shots" "$dir/state" "$dir/config"
XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir" \
    QT_QPA_PLATFORM=offscreen timeout 60 \
    "$program" "$dir/shots" >"$dir/out" 2>"$dir/err" || fail "exit code $?: $(cat "$dir/err")"
for name in port-selection measurement run statistics allan histogram alignment calibration \
    enlarged bench alignment-ratio; do
    [ -s "$dir/shots/$name.png" ] || fail "$name.png was not drawn"
done
[ -z "$(ls -A "$dir/state")" ] || fail "left in the operator's state folder: $(ls -R "$dir/state")"
[ -z "$(ls -A "$dir/config")" ] || fail "left in the operator's settings: $(ls -R "$dir/config")"
echo "eleven screenshots, nothing left behind"
