#!/bin/sh
# SPDX-License-Identifier: MIT
# The layers below the window (the meter link and its session, the run recorder, calibration and
# export) and the command line need no window system: test programs built from them alone load
# neither Qt Widgets nor Qt Gui.
# Usage: window_free_layers_test.sh PROGRAM...
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
[ $# -gt 0 ] || fail "no program given"
for program in "$@"; do
    libraries=$(ldd "$program") || fail "ldd cannot read $program"
    echo "$libraries" | grep -q 'libQt6Core' || fail "$program does not load Qt Core: is ldd right?"
    window=$(echo "$libraries" | grep -E 'libQt6(Widgets|Gui)')
    [ -z "$window" ] || fail "$(basename "$program") loads a window library: $window"
done
