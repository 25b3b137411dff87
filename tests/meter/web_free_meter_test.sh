#!/bin/sh
# SPDX-License-Identifier: MIT
# The meter and the layers below it serve their socket without the web: test programs built from
# them alone do not load Qt WebSockets, which only the programs that serve the web page need.
# Usage: web_free_meter_test.sh PROGRAM...
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
[ $# -gt 0 ] || fail "no program given"
for program in "$@"; do
    libraries=$(ldd "$program") || fail "ldd cannot read $program"
    echo "$libraries" | grep -q 'libQt6Network' || fail "$program does not load Qt Network: is ldd right?"
    web=$(echo "$libraries" | grep 'libQt6WebSockets')
    [ -z "$web" ] || fail "$(basename "$program") loads a web library: $web"
done
