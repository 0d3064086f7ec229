#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the minimal Debian 12 root of the clean-root package test with
# debootstrap --variant=minbase, once: a finished root is kept in the build
# tree for later runs. Packages that this machine's apt cache already holds are
# taken from there (debootstrap checks them against the registry's sums)
# instead of being downloaded again. Exits 77 (skipped) where no root can be
# made: not root, no debootstrap, or the registry cannot be reached.
# Usage: make_clean_root.sh ROOT
set -euo pipefail
root=$1
mirror=http://deb.debian.org/debian

skip() {
    echo "SKIP: no clean Debian 12 root can be made here: $*"
    exit 77
}

if [ -f "$root.done" ]; then
    echo "the clean root of an earlier run is kept: $root"
    exit 0
fi
[ "$(id -u)" = 0 ] || skip "debootstrap needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
wget -q -T 30 -t 2 -O /dev/null "$mirror/dists/bookworm/InRelease" ||
    skip "the registry $mirror cannot be reached"

# debootstrap's cache: links to what this machine has, and what it downloads.
cache=$root-debs
mkdir -p "$cache"
for deb in /var/cache/apt/archives/*.deb; do
    [ -e "$deb" ] && [ ! -e "$cache/${deb##*/}" ] && ln -s "$deb" "$cache/"
done

rm -rf "$root" "$root.new"
started=$SECONDS
if ! debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root.new" "$mirror" \
    >"$root.log" 2>&1; then
    tail -n 30 "$root.log"
    echo "FAIL: debootstrap failed; its output is in $root.log" >&2
    exit 1
fi
# The package lists that apt installs from, kept with the root.
chroot "$root.new" apt-get update -qq >>"$root.log" 2>&1 ||
    { tail -n 30 "$root.log"; echo "FAIL: apt-get update failed in the root" >&2; exit 1; }
mv "$root.new" "$root"
touch "$root.done"
echo "made $root in $((SECONDS - started)) s: $(du -sh "$root" | cut -f1)"
