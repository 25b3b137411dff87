#!/bin/sh
# SPDX-License-Identifier: MIT
# Every script, and every command the README tells a person to type, runs as typed: it is an
# executable file with an interpreter line, so that no one needs to know to put bash in front.
# Usage: commands_are_executable_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

readme_commands=$(grep -o 'scripts/[a-z-]*' README.md | sort -u)
[ -n "$readme_commands" ] || fail "the README names no scripts/ command"
for command in scripts/* .ci/run $readme_commands; do
    [ -f "$command" ] || fail "$command is no file"
    [ -x "$command" ] || fail "$command has no run bit"
    head -n 1 "$command" | grep -q '^#!/' || fail "$command has no interpreter line"
done
echo "PASS: $(echo scripts/* .ci/run | wc -w) scripts"
