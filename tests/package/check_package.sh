#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user gets them: built by CPack from this build tree,
# their files against the list below, unpacked into a scratch root where the
# desktop looks for each of them, the installed bmp2png run on every installed
# sample, the programs hardened, stripped and found by gdb through the debug
# package, a second packing byte for byte the same, the fonts of the windows
# from the packages it depends on, and the desktop entry, the AppStream data
# and the packages checked by Debian's own tools (lintian's errors and
# warnings fail the test).
# Usage: check_package.sh BUILD_DIR SAMPLES_DIR WINDOW_FONTS
set -euo pipefail
build=$1
samples=$2
window_fonts=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# pack <folder>: builds the packages into the folder.
pack() {
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$1" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; fail "cpack failed"; }
}

echo "--- building the packages"
pack "$scratch/out"
(cd "$scratch/out" && ls *.deb) >"$scratch/debs"
diff <(printf '%s\n' olvirta-dbgsym_1.0.0-1_amd64.deb olvirta_1.0.0-1_amd64.deb) "$scratch/debs" ||
    fail "the packages made differ from olvirta and olvirta-dbgsym 1.0.0-1 (< wanted, > found)"
deb=$scratch/out/olvirta_1.0.0-1_amd64.deb
dbgsym=$scratch/out/olvirta-dbgsym_1.0.0-1_amd64.deb
for package in "$deb" "$dbgsym"; do
    echo "$(basename "$package"), $(stat -c %s "$package") bytes, sha256 $(sha256sum <"$package" | cut -d' ' -f1)"
    [ "$(ar t "$package" | sed -n 3p)" = data.tar.xz ] || fail "$(basename "$package") is not compressed with xz"
done

echo "--- its files"
icons=$(for size in 16 22 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${size}x${size}/apps/olvirta.png"
done)
sample_files=$(cd "$samples" && for file in *.bmp; do echo "/usr/share/olvirta/samples/$file"; done)
expected=$(sort <<EOT
/usr/bin/bmp2png
/usr/bin/olvirta
/usr/share/applications/olvirta.desktop
/usr/share/doc/olvirta/changelog.Debian.gz
/usr/share/doc/olvirta/copyright
$icons
/usr/share/icons/hicolor/scalable/apps/olvirta.svg
/usr/share/man/man1/bmp2png.1.gz
/usr/share/man/man1/olvirta.1.gz
/usr/share/lintian/overrides/olvirta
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

echo "--- every font the windows ask for comes from a package in Depends"
# The windows' fonts as fontconfig patterns, each answered by a font file that
# one package holds; that package must be one of a Depends entry's choices.
"$window_fonts" >"$scratch/fonts" || fail "window_fonts failed"
[ -s "$scratch/fonts" ] || fail "the windows ask for no font at all"
choices=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')
while IFS=$'\t' read -r pattern kind; do
    file=$(fc-match -f '%{file}' "$pattern")
    families=$(fc-match -f '%{family}' "$pattern") # all its names: "DejaVu Sans,DejaVu Sans Condensed"
    asked=${pattern%%:*}
    if [ "$kind" = named ] && ! tr ',' '\n' <<<"${families,,}" | grep -qxF "${asked,,}"; then
        fail "fontconfig answers '$pattern' with $families: the family is not installed here"
    fi
    owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null | cut -d: -f1) || fail "no package holds $file"
    grep -qx "$owner" <<<"$choices" || fail "$pattern comes from $file of $owner, which is not in Depends"
    echo "$pattern: $file, from $owner"
done <"$scratch/fonts"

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
version=$(dpkg-deb -f "$deb" Version)
[[ "$version" =~ ^[0-9.]+-[0-9]+$ ]] || fail "the version $version has no Debian revision"
zcat "$share/doc/olvirta/changelog.Debian.gz" | head -n 1 | grep -q "^olvirta ($version) " ||
    fail "the changelog's newest entry is not this version"

echo "--- the programs: hardened, stripped, without .comment, found by gdb"
dpkg -x "$dbgsym" "$root"
# Debian 12's own C start files carry no control-flow marking, and the linker
# marks a program only when every part of it has one; then the check of the
# marking is left to the compiled code itself (every function opens with
# endbr64).
crti=$(gcc -print-file-name=crti.o)
hardening=(hardening-check)
if ! readelf --notes "$crti" | grep -q 'x86 feature: IBT, SHSTK'; then
    hardening+=(--nocfprotection)
    echo "(the C start files $crti have no control-flow marking: it is checked below instead)"
fi
for program in olvirta bmp2png; do
    installed=$root/usr/bin/$program
    "${hardening[@]}" "$installed" || fail "hardening-check: $program"
    if readelf --section-headers "$installed" | grep -Eq ' \.(comment|symtab|debug_info) '; then
        fail "$program is not stripped, or keeps .comment"
    fi
    id=$(readelf --notes "$installed" | sed -n 's/.*Build ID: //p')
    debug=$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [ -f "$debug" ] || fail "olvirta-dbgsym has no debug file for $program's build id $id"
    readelf --section-headers "$debug" 2>/dev/null | grep -q ' \.debug_info ' ||
        fail "$debug holds no debug information"
    gdb -batch -nx -iex "set debug-file-directory $root/usr/lib/debug" -ex "info line main" \
        -ex "x/i main" "$installed" >"$scratch/gdb.log" 2>&1 || true
    line=$(grep -m1 '^Line ' "$scratch/gdb.log") ||
        fail "gdb finds no line of $program's main through olvirta-dbgsym: $(cat "$scratch/gdb.log")"
    echo "gdb: $line"
    grep -q '<main(int, char\*\*)>:.*endbr64' "$scratch/gdb.log" ||
        fail "$program's main does not open with endbr64 (-fcf-protection): $(tail -n 1 "$scratch/gdb.log")"
    for folder in "$(realpath "$build")" "$(realpath "$(dirname "$0")/../..")"; do
        if grep -qaF "$folder/" "$installed" "$debug"; then
            fail "$program or its debug file names the build's folder $folder"
        fi
    done
done
dbgsym_files=$(dpkg-deb -c "$dbgsym" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
[ "$(wc -l <<<"$dbgsym_files")" = 3 ] || fail "olvirta-dbgsym holds more than the two debug files and its doc link: $dbgsym_files"

echo "--- a second packing gives the same bytes"
pack "$scratch/again"
for package in "$deb" "$dbgsym"; do
    cmp "$package" "$scratch/again/$(basename "$package")" ||
        fail "$(basename "$package") differs when packed again"
done
echo "both packages byte-identical"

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

echo "--- lintian --pedantic (errors and warnings fail the test; the rest is listed)"
status=0
lintian --pedantic --display-info --display-experimental --fail-on error,warning \
    "$deb" "$dbgsym" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$status" = 0 ] || fail "lintian reports errors or warnings (status $status)"
echo "overridden: $(grep -v '^#' "$share/lintian/overrides/olvirta")"
echo "PASS"
