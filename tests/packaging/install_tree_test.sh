#!/bin/sh
# SPDX-License-Identifier: MIT
# cmake --install of this build into a scratch prefix gives a complete, valid installation.
# Usage: install_tree_test.sh BUILD_DIR
set -u
here=$(dirname "$0")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$1" --prefix "$scratch/usr" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }
sh "$here/installed_tree_check.sh" "$scratch/usr"
