#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package on a machine that has only what it brings: installed with apt
# (without recommended packages, so that Depends alone must do) into a copy of
# the clean Debian 12 root made by make_clean_root.sh, the installed program
# started in the installed samples folder, its window compared pixel for pixel
# with the build tree's program's, the installed bmp2png run, and the package
# removed and purged with nothing of it left. The X server and the window
# manager run outside the root, so that they bring no fonts into it.
#
# Each run works on an overlay of the kept root in a private mount namespace,
# so the root stays clean. The build tree's program runs the same way on an
# overlay of this machine's own root, so that both see the same folders: the
# same folder list, and "/" as the same kind of volume.
# Usage: clean_root_install.sh BUILD_DIR ROOT SAMPLES_DIR PROGRAM
set -euo pipefail

skip() {
    echo "SKIP: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ "${1:-}" != --inside ]; then
    [ -f "$2.done" ] || skip "there is no clean root (the clean_root test tells why)"
    [ "$(id -u)" = 0 ] || skip "installing into the root needs root"
    unshare --mount true 2>/dev/null || skip "no private mount namespace can be made here"
    exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
build=$1
base=$(realpath "$2")
samples=$3
program=$4

scratch=$(mktemp -d)
mount -t tmpfs tmpfs "$scratch"
# Only the tmpfs goes: what is mounted in it is this namespace's alone.
leave() {
    if declare -F _cleanup >/dev/null; then
        _cleanup
    fi
    umount -R "$scratch" 2>/dev/null && rmdir "$scratch"
}
trap leave EXIT
mkdir -p "$scratch"/{upper,work,root,host-upper,host-work,host}
mount -t overlay overlay -o "lowerdir=$base,upperdir=$scratch/upper,workdir=$scratch/work" \
    "$scratch/root" || skip "no overlay file system here"
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/host-upper,workdir=$scratch/host-work" \
    "$scratch/host" || skip "this machine's root cannot be overlaid"
root=$scratch/root
host=$scratch/host
mount -t proc proc "$root/proc"
mount -t proc proc "$host/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf" # the registry's name, as this machine finds it
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

echo "--- building the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=olvirta_1.0.0-1_amd64.deb
[ -f "$scratch/out/$deb" ] || fail "cpack made no $deb"
cp "$scratch/out/$deb" "$root/tmp/"

echo "--- installing it with apt"
# apt's downloads are kept beside the root for later runs; packages this
# machine's apt cache holds are taken from there.
archives=$base-archives
mkdir -p "$archives"
mount --bind "$archives" "$root/var/cache/apt/archives"
apt_get=(apt-get -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io)
in_root "${apt_get[@]}" --print-uris install "/tmp/$deb" | sed -n "s/^'[^']*' \([^ ]*\.deb\) .*/\1/p" |
    while read -r file; do
        if [ ! -f "$archives/$file" ] && [ -f "/var/cache/apt/archives/$file" ]; then
            cp "/var/cache/apt/archives/$file" "$archives/"
        fi
    done
started=$SECONDS
in_root env DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install "/tmp/$deb" >"$scratch/apt.log" 2>&1 ||
    { tail -n 40 "$scratch/apt.log"; fail "apt could not install $deb"; }
rm "$root/tmp/$deb"
echo "installed with $(grep -c '^Setting up ' "$scratch/apt.log") packages in $((SECONDS - started)) s"
grep -E '^(Need to get|After this operation)' "$scratch/apt.log" || true
in_root dpkg-query -W -f='${Status}\n' olvirta | grep -qx 'install ok installed' || fail "olvirta is not installed"

echo "--- the installed program against the build tree's, in the same folder"
installed_samples=/usr/share/olvirta/samples
mkdir -p "$host$installed_samples"
cp "$samples"/*.bmp "$host$installed_samples/"
cp "$program" "$host/tmp/olvirta"
# The display helpers' time limits start when they are read.
source "$(dirname "$0")/../window/lib.sh"
trap leave EXIT
start_display 1024x768

# grab <id> <png>: the window's client area.
grab() {
    import -window "$1" "png:$2" 2>/dev/null
}
# _settled <id> <png>: two grabs in a row are the same and show more than the
# background: the window has been painted.
_settled() {
    grab "$1" "$2" && grab "$1" "$2.again" &&
        compare -metric AE "png:$2" "png:$2.again" null: 2>/dev/null &&
        (($(identify -format "%k" "png:$2") > 8))
}
# run_in <root> <program>: starts the program in the root, in the samples folder.
run_in() {
    start_program chroot "$1" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LC_ALL=C.UTF-8 \
        HOME=/root sh -c "cd $installed_samples && exec $2"
}

run_in "$host" /tmp/olvirta
id=$(wait_for_window Olvirta)
wait_until "the build tree's window to be painted" _settled "$id" "$scratch/expected.png"
kill "$PROGRAM_PID"
wait_for_no_window Olvirta

run_in "$root" olvirta
id=$(wait_for_window Olvirta)
_same_as_expected() {
    grab "$id" "$scratch/actual.png" &&
        compare -metric AE "$scratch/actual.png" "$scratch/expected.png" null: 2>/dev/null
}
deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
until _same_as_expected || ((SECONDS >= deadline)); do
    sleep 0.1
done
if ! _same_as_expected; then
    shots=${OLVIRTA_SHOTS:-/tmp}
    mkdir -p "$shots"
    cp "$scratch/expected.png" "$shots/clean-root-expected.png"
    cp "$scratch/actual.png" "$shots/clean-root-actual.png"
    compare "$scratch/actual.png" "$scratch/expected.png" "$shots/clean-root-difference.png" 2>/dev/null || true
    fail "the installed program's window differs from the build tree's in" \
        "$(compare -metric AE "$scratch/actual.png" "$scratch/expected.png" null: 2>&1) pixels;" \
        "see $shots/clean-root-{actual,expected,difference}.png"
fi
echo "the windows are the same, $(identify -format '%wx%h' "$scratch/actual.png") pixels"
kill "$PROGRAM_PID"
wait_for_no_window Olvirta

echo "--- the installed bmp2png"
count=0
for bmp in "$root$installed_samples"/*.bmp; do
    name=$(basename "$bmp" .bmp)
    in_root bmp2png "$installed_samples/$name.bmp" "/tmp/$name.png" || fail "bmp2png refused $name.bmp"
    convert "$bmp" -alpha off "$scratch/reference.png"
    compare -metric AE "$root/tmp/$name.png" "$scratch/reference.png" null: 2>/dev/null ||
        fail "the installed bmp2png's $name differs from ImageMagick's"
    rm "$root/tmp/$name.png"
    count=$((count + 1))
done
((count > 0)) || fail "no samples installed"
echo "$count samples converted"

echo "--- removed, then purged: nothing of it is left"
in_root dpkg-query -L olvirta | sort >"$scratch/files"
in_root env DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" remove olvirta >"$scratch/apt.log" 2>&1 ||
    { tail -n 20 "$scratch/apt.log"; fail "apt could not remove olvirta"; }
# A package that has no configuration files is gone from dpkg's records once
# removed, and apt no longer finds one that came from a file: dpkg purges.
in_root dpkg --purge olvirta >"$scratch/dpkg.log" 2>&1 ||
    { cat "$scratch/dpkg.log"; fail "dpkg could not purge olvirta"; }
if in_root dpkg-query -W olvirta >/dev/null 2>&1; then
    fail "dpkg still knows olvirta after the purge"
fi
while read -r path; do
    # Folders that other packages share stay, as they should.
    if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then
        fail "$path is left after the purge"
    fi
done <"$scratch/files"
# What the overlay holds is what changed in the root: nothing of olvirta's.
left=$(cd "$scratch/upper" && find . -path '*olvirta*' | grep -v '^./var/cache/apt/archives' || true)
[ -z "$left" ] || fail "left in the root after the purge: $left"
echo "PASS"
