#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks an installed laserpower under PREFIX (such as /usr): every file a desktop needs is there,
# the menu entry and the AppStream description pass their validators, both programs find every
# library they link against, the changelog's latest entry is the installed version, and the
# systemd unit starts the program where it was installed for: INSTALLED_PREFIX, where the files will
# be once in place (PREFIX itself for cmake --install, /usr for the unpacked package).
# Usage: installed_tree_check.sh PREFIX [INSTALLED_PREFIX]
set -u
prefix=$1
installed_prefix=${2:-$1}
menu_entry=share/applications/org.laserpower.LaserPower.desktop
description=share/metainfo/org.laserpower.LaserPower.metainfo.xml
docs=share/doc/laserpower
fail() { echo "FAIL: $*" >&2; exit 1; }

for file in \
    bin/laserpower \
    bin/laserpower-meter-sim \
    "$menu_entry" \
    share/icons/hicolor/scalable/apps/laserpower.svg \
    share/icons/hicolor/64x64/apps/laserpower.png \
    "$description" \
    share/man/man1/laserpower.1.gz \
    share/man/man1/laserpower-meter-sim.1.gz \
    "$docs/60-laserpower.rules.example" \
    "$docs/examples/laserpower-watch@.service" \
    "$docs/examples/laserpower-serve@.service" \
    "$docs/web-feed.md" \
    share/bash-completion/completions/laserpower \
    "$docs/copyright" \
    "$docs/changelog.gz"; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done

for program in laserpower laserpower-meter-sim; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    ldd "$prefix/bin/$program" >/dev/null 2>&1 || fail "ldd cannot read bin/$program"
    missing=$(ldd "$prefix/bin/$program" | grep 'not found')
    [ -z "$missing" ] || fail "bin/$program misses libraries: $missing"
    gzip -dc "$prefix/share/man/man1/$program.1.gz" |
        grep -q "^\.TH $(echo "$program" | tr '[:lower:]' '[:upper:]') 1 " ||
        fail "$program.1.gz is no gzipped manual page of section 1"
done

# A PNG's header: the signature, then the IHDR chunk with width and height as 32-bit big-endian.
header=$(od -A n -t x1 -N 24 "$prefix/share/icons/hicolor/64x64/apps/laserpower.png" | tr -d ' \n')
[ "$header" = "89504e470d0a1a0a0000000d494844520000004000000040" ] ||
    fail "the 64x64 icon is no 64x64 PNG (header $header)"

grep -q 'ENV{ID_MM_DEVICE_IGNORE}="1"' "$prefix/$docs/60-laserpower.rules.example" ||
    fail "the udev template does not keep ModemManager away"

grep -q '^SupplementaryGroups=dialout$' "$prefix/$docs/examples/laserpower-watch@.service" &&
    grep -q '^Restart=on-failure$' "$prefix/$docs/examples/laserpower-watch@.service" ||
    fail "the systemd unit template lacks the dialout group or its restart"
unit_start=$(grep '^ExecStart=' "$prefix/$docs/examples/laserpower-watch@.service")
case "$unit_start" in
    *"'\"$installed_prefix/bin/laserpower\" watch "*) ;;
    *) fail "the systemd unit does not start $installed_prefix/bin/laserpower: $unit_start" ;;
esac
serve_start=$(grep '^ExecStart=' "$prefix/$docs/examples/laserpower-serve@.service")
case "$serve_start" in
    *"\"$installed_prefix/bin/laserpower\" serve --port \"%I\" --http 127.0.0.1:"*) ;;
    *) fail "the web unit does not serve on 127.0.0.1 with $installed_prefix/bin/laserpower: $serve_start" ;;
esac
# The completion offers the subcommands, and the options of the one typed.
completed=$(bash -c ". '$prefix/share/bash-completion/completions/laserpower'
    COMP_WORDS=(laserpower re); COMP_CWORD=1; _laserpower; echo \"\${COMPREPLY[*]}\"
    COMP_WORDS=(laserpower watch --format ''); COMP_CWORD=3; _laserpower; echo \"\${COMPREPLY[*]}\"")
[ "$completed" = "read record
text csv jsonl influx" ] || fail "the bash completion offered: $completed"

desktop-file-validate "$prefix/$menu_entry" ||
    fail "desktop-file-validate rejects the menu entry"
grep -q '^Categories=Science;Engineering;$' "$prefix/$menu_entry" ||
    fail "the menu entry is not under Science and Engineering"
appstreamcli validate --no-net "$prefix/$description" >/dev/null ||
    fail "appstreamcli rejects the AppStream description: $(appstreamcli validate --no-net \
        "$prefix/$description")"

# The installed program runs from where it was put, without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/laserpower" --version) ||
    fail "the installed laserpower --version failed"
echo "$version" | grep -q '^laserpower [0-9]' || fail "the installed laserpower printed: $version"
# A new version needs its own changelog entry, or the package would describe the one before it.
latest_entry=$(gzip -dc "$prefix/$docs/changelog.gz" | head -n 1)
case "$latest_entry" in
    "laserpower (${version#laserpower }) "*) ;;
    *) fail "the changelog's latest entry, $latest_entry, is not for $version" ;;
esac
"$prefix/bin/laserpower-meter-sim" --help | grep -q '^Usage: ' ||
    fail "the installed laserpower-meter-sim --help printed no usage"
echo "PASS: $prefix"
