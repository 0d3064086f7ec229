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
root=$(realpath -m "$1")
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
if compgen -G '/var/cache/apt/archives/*.deb' >/dev/null; then
    cp --symbolic-link --no-clobber /var/cache/apt/archives/*.deb "$cache/"
fi

rm -rf "$root" "$root.new"
started=$SECONDS
# dpkg need not sync every file it unpacks into a root that is made anew when
# anything goes wrong; the setting goes when the root is made.
mkdir -p "$root.new/etc/dpkg/dpkg.cfg.d"
echo force-unsafe-io >"$root.new/etc/dpkg/dpkg.cfg.d/olvirta-test-unsafe-io"
if ! debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root.new" "$mirror" \
    >"$root.log" 2>&1; then
    tail -n 30 "$root.log"
    echo "FAIL: debootstrap failed; its output is in $root.log" >&2
    exit 1
fi
# The package lists that apt installs from, kept with the root.
chroot "$root.new" apt-get update -qq >>"$root.log" 2>&1 ||
    { tail -n 30 "$root.log"; echo "FAIL: apt-get update failed in the root" >&2; exit 1; }
rm "$root.new/etc/dpkg/dpkg.cfg.d/olvirta-test-unsafe-io"
mv "$root.new" "$root"
touch "$root.done"
echo "made $root in $((SECONDS - started)) s: $(du -sh "$root" | cut -f1)"
