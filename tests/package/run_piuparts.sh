#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the built packages with piuparts into a copy of the clean Debian 12
# root (with what Depends alone brings), removes and purges them, and fails on
# anything they leave or break. There is no earlier version in the archive to
# upgrade from.
# Usage: run_piuparts.sh CHANGES ROOT OUT
set -euo pipefail
changes=$(realpath "$1")
root=$(realpath -m "$2")
out=$(realpath -m "$3")

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: piuparts needs root"
    exit 77
fi
if [ ! -f "$root.done" ]; then
    echo "SKIP: there is no clean root (the package_root test tells why)"
    exit 77
fi
# The root is not refreshed (make_clean_root.sh) while it is in use.
exec 9<"$root.lock"
flock -s 9
rm -rf "$out"
mkdir -p "$out"
status=0
piuparts --existing-chroot="$root" --distribution=bookworm --mirror=http://deb.debian.org/debian \
    --no-upgrade-test --tmpdir=/var/tmp --log-file="$out/piuparts.log" "$changes" >/dev/null 2>&1 ||
    status=$?
grep -E 'PASS|WARN|ERROR|FAIL' "$out/piuparts.log" | sed 's/^ *[0-9.m]*s //'
[ "$status" = 0 ] || { echo "FAIL: piuparts exited with $status; its log is $out/piuparts.log" >&2; exit 1; }
echo PASS
