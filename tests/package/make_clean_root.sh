#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the minimal Debian 12 root that piuparts and autopkgtest start from
# (debootstrap --variant=minbase bookworm), once per machine: it is kept in
# ROOT for later runs and clones, and its package lists are brought up to date
# when they are more than a day old, so that apt finds the archive's current
# versions. Packages that this machine's apt cache already holds are taken from
# there (debootstrap checks them against the archive's sums). Exits 77
# (skipped) where no root can be made: not root, or the archive cannot be
# reached.
# Usage: make_clean_root.sh ROOT
set -euo pipefail
root=$(realpath -m "$1")
mirror=http://deb.debian.org/debian

skip() {
    echo "SKIP: no clean Debian 12 root can be made here: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" = 0 ] || skip "debootstrap needs root"
mkdir -p "$(dirname "$root")"
# Two runs at once (two clones) make and refresh it one after the other, and
# not while the package tests of another run use it (they hold the lock shared).
exec 9>>"$root.lock"
flock 9

if [ -f "$root.done" ]; then
    if [ -z "$(find "$root/var/lib/apt/lists" -maxdepth 1 -name '*_InRelease' -mmin -1440)" ]; then
        chroot "$root" apt-get update -qq >"$root.log" 2>&1 ||
            { cat "$root.log"; fail "apt-get update failed in $root"; }
        echo "the kept root's package lists brought up to date: $root"
    else
        echo "the root of an earlier run is kept: $root"
    fi
    exit 0
fi
wget -q -T 30 -t 2 -O /dev/null "$mirror/dists/bookworm/InRelease" ||
    skip "the archive $mirror cannot be reached"

# debootstrap's cache: links to what this machine has, and what it downloads.
cache=$root-debs
mkdir -p "$cache"
if compgen -G '/var/cache/apt/archives/*.deb' >/dev/null; then
    cp --symbolic-link --no-clobber /var/cache/apt/archives/*.deb "$cache/"
fi

rm -rf "$root" "$root.new"
started=$SECONDS
debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root.new" "$mirror" >"$root.log" 2>&1 ||
    { tail -n 30 "$root.log"; fail "debootstrap failed; its output is in $root.log"; }
chroot "$root.new" apt-get update -qq >>"$root.log" 2>&1 ||
    { tail -n 30 "$root.log"; fail "apt-get update failed in the root"; }
rm -rf "$cache"
mv "$root.new" "$root"
touch "$root.done"
echo "made $root in $((SECONDS - started)) s: $(du -sh "$root" | cut -f1)"
