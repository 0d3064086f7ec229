#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a user gets it: built by CPack from this build tree, its
# files against the list below, unpacked into a scratch root where the desktop
# looks for each of them, the installed bmp2png run on every installed sample,
# and the desktop entry, the AppStream data and the package itself checked by
# Debian's own tools (lintian when it is installed; its errors fail the test).
# Usage: check_package.sh BUILD_DIR SAMPLES_DIR
set -euo pipefail
build=$1
samples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "--- building the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/olvirta_*_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single package in: $(ls "$scratch/out")"
deb=${debs[0]}
echo "$(basename "$deb"), $(stat -c %s "$deb") bytes"

echo "--- its files"
icons=$(for size in 16 22 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${size}x${size}/apps/olvirta.png"
done)
sample_files=$(cd "$samples" && for file in *.bmp; do echo "/usr/share/olvirta/samples/$file"; done)
expected=$(sort <<EOT
/usr/bin/bmp2png
/usr/bin/olvirta
/usr/share/applications/olvirta.desktop
/usr/share/doc/olvirta/changelog.gz
/usr/share/doc/olvirta/copyright
$icons
/usr/share/icons/hicolor/scalable/apps/olvirta.svg
/usr/share/man/man1/bmp2png.1.gz
/usr/share/man/man1/olvirta.1.gz
/usr/share/metainfo/org.example.olvirta.metainfo.xml
$sample_files
EOT
)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
diff <(echo "$expected") <(echo "$actual") || fail "the package's files differ from the list (< wanted, > found)"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $2 != "root/root" { bad = 1; print "not root-owned:", $6 } END { exit bad }' ||
    fail "files not owned by root"

echo "--- dependencies worked out from the libraries the programs use"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )$library \(>= [0-9][^)]*\)" <<<"$depends" || fail "Depends lacks a versioned $library"
done

echo "--- unpacked into a scratch root, the files are where the desktop looks"
root=$scratch/root
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop=$share/applications/olvirta.desktop
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "$root/usr/bin/$(entry Exec)" ] || fail "the desktop entry's Exec=$(entry Exec) is not in /usr/bin"
icon=$(entry Icon)
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"
metainfo=$share/metainfo/org.example.olvirta.metainfo.xml
grep -q '<id>org.example.olvirta</id>' "$metainfo" || fail "the metainfo file is not named after its id"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$share/applications/$launchable" ] || fail "the metainfo launches $launchable, which is not installed"
for page in olvirta bmp2png; do
    warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
    MANWIDTH=80 man -l "$share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME" ||
        fail "man $page shows no NAME section"
done
zcat "$share/doc/olvirta/changelog.gz" | head -n 1 | grep -q "^olvirta ($(dpkg-deb -f "$deb" Version)) " ||
    fail "the changelog's newest entry is not this version"

echo "--- the installed bmp2png converts every installed sample as ImageMagick reads it"
count=0
for bmp in "$share"/olvirta/samples/*.bmp; do
    "$root/usr/bin/bmp2png" "$bmp" "$scratch/converted.png" || fail "bmp2png refused $(basename "$bmp")"
    convert "$bmp" -alpha off "$scratch/reference.png"
    compare -metric AE "$scratch/converted.png" "$scratch/reference.png" null: 2>/dev/null ||
        fail "bmp2png's $(basename "$bmp") differs from ImageMagick's"
    count=$((count + 1))
done
echo "$count samples converted"

echo "--- desktop-file-validate"
desktop-file-validate "$desktop"
echo "--- appstreamcli validate"
appstreamcli validate --no-net "$metainfo"

if command -v lintian >/dev/null; then
    echo "--- lintian (errors fail the test; warnings and notes are listed)"
    status=0
    lintian --fail-on error --display-info "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
    grep -v '^running with root privileges' "$scratch/lintian.log" || true
    [ "$status" = 0 ] || fail "lintian reports errors (status $status)"
else
    echo "--- lintian is not installed: the package was not checked by it"
fi
echo "PASS"
