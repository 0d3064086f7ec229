#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs test programs inside a chroot whose root folder is no mount point, as
# the chroots of pbuilder and many build set-ups are: the mount table then has
# no entry for "/", only for what is mounted inside. The chroot is made of
# bind mounts of this system's folders in a private mount namespace, so that
# nothing stays mounted when the test ends; its /tmp is a plain folder on the
# root's own file system. Exits 77 (skipped) where no chroot can be made.
# Usage: run_in_chroot.sh ROOT_FOLDER SOURCE_DIR BUILD_DIR PROGRAM...
# The programs run in BUILD_DIR.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: making a chroot needs root"
        exit 77
    fi
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIP: no private mount namespace can be made here"
        exit 77
    fi
    exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
root=$1
source_dir=$2
build_dir=$3
shift 3

rm -rf "$root"
mkdir -p "$root/tmp" "$root/proc" "$root/dev" "$root/sys"
chmod 1777 "$root/tmp"
for top in /bin /sbin /lib /lib32 /lib64 /libx32 /usr /etc /var /opt; do
    if [ -L "$top" ]; then
        ln -s "$(readlink "$top")" "$root$top" # merged /usr: bin -> usr/bin
    elif [ -d "$top" ]; then
        mkdir "$root$top"
        mount --bind "$top" "$root$top"
    fi
done
for folder in "$source_dir" "$build_dir"; do
    if [ ! -d "$root$folder" ] || ! mountpoint -q "$root$folder"; then
        mkdir -p "$root$folder"
        mount --bind "$folder" "$root$folder"
    fi
done
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind /sys "$root/sys"

if grep -qE '^[0-9]+ [0-9]+ [^ ]+ [^ ]+ / ' <(chroot "$root" cat /proc/self/mountinfo); then
    echo "FAIL: the chroot's mount table has an entry for /" >&2
    exit 1
fi
status=0
for program in "$@"; do
    echo "--- $(basename "$program") inside the chroot"
    chroot "$root" sh -c 'cd "$1" && shift && exec "$@"' sh "$build_dir" "$program" || status=1
done
exit $status
