#!/bin/sh
# SPDX-License-Identifier: MIT
# A laserpower .deb, unpacked into a scratch folder (never installed on this machine): lintian finds
# no error or warning in it, it holds a complete installation under /usr whose programs find every
# library, and it depends on the Qt 6 libraries they link against.
# Usage: package_test.sh PACKAGE.deb
set -u
here=$(dirname "$0")
package=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Warnings too: each one is something a Debian user or archive would trip over.
verdict=$(lintian --fail-on error,warning "$package" 2>&1) || fail "lintian rejects $package:
$verdict"
dpkg-deb -x "$package" "$scratch" || fail "dpkg-deb cannot unpack $package"
depends=$(dpkg-deb -f "$package" Depends)
for library in libqt6widgets6 libqt6serialport6 libqcustomplot2.1-qt6 libc6; do
    echo "$depends" | grep -q "$library" || fail "the package does not depend on $library: $depends"
done
unexpected=$(cd "$scratch" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$unexpected" ] || fail "the package puts files outside /usr: $unexpected"
sh "$here/installed_tree_check.sh" "$scratch/usr" /usr
