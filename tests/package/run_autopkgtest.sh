#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the source package's autopkgtests (debian/tests) against the built
# packages, with autopkgtest's chroot runner, in an overlay of the clean
# Debian 12 root: the kept root itself stays clean. The program built in this
# tree is copied in as the reference whose window the installed program's
# must match. Everything is mounted in a private mount namespace, in a folder
# of its own under /var/tmp (a checkout's path may hold spaces, which not
# every tool takes); the test fails when a process started in the root
# outlives the tests (it is then ended), or when anything cannot be
# unmounted. autopkgtest's log and results are left in OUT.
# Usage: run_autopkgtest.sh CHANGES ROOT OUT REFERENCE_PROGRAM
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
    [ -f "$2.done" ] || skip "there is no clean root (the package_root test tells why)"
    unshare --mount true || skip "no private mount namespace can be made here"
    exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
changes=$(realpath "$1")
base=$(realpath "$2")
out=$(realpath -m "$3")
reference=$(realpath "$4")
folder=$(dirname "$changes")
# The root is not refreshed (make_clean_root.sh) while it is in use.
exec 9<"$base.lock"
flock -s 9

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d /var/tmp/olvirta-autopkgtest.XXXXXX)
scratch=$work/overlay
root=$scratch/root
mkdir "$scratch"

# processes_in_root: the processes whose root folder is the overlay.
processes_in_root() {
    local process
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
            echo "${process#/proc/} $(tr '\0' ' ' <"$process/cmdline" 2>/dev/null)"
        fi
    done
}
leave() {
    local status=$?
    if ! mountpoint -q "$scratch" || umount -R "$scratch"; then
        rm -rf "$work"
    else
        echo "FAIL: the root cannot be unmounted: $(processes_in_root)" >&2
        status=1
    fi
    exit $status
}
trap leave EXIT

mount -t tmpfs tmpfs "$scratch"
mkdir -p "$scratch"/{upper,work,root}
mount -t overlay overlay -o "lowerdir=$base,upperdir=$scratch/upper,workdir=$scratch/work" \
    "$root" || skip "no overlay file system here"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t sysfs sysfs "$root/sys"
cp /etc/resolv.conf "$root/etc/resolv.conf" # the archive's name, as this machine finds it

# The source package as Debian's CI unpacks it.
dsc=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* \(.*\.dsc\)$/\1/p' "$changes")
dpkg-source --no-check -x "$folder/$dsc" "$work/source" >/dev/null
cp "$reference" "$work/reference"
debs=()
for deb in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* \(.*\.deb\)$/\1/p' "$changes"); do
    debs+=("$folder/$deb")
done

status=0
cp "${debs[@]}" "$work/"
autopkgtest --output-dir "$work/results" --copy "$work/reference:/opt/olvirta-reference" \
    --env OLVIRTA_REFERENCE_PROGRAM=/opt/olvirta-reference \
    "$work/source" "$work"/*.deb -- chroot "$root" >"$out/autopkgtest.log" 2>&1 || status=$?
cp -r "$work/results" "$out/" 2>/dev/null || true
# What each test printed.
awk '/: test [^:]*: \[-+$/ { sub(/.*: test /, ""); sub(/: .*/, ""); print "=== " $0; on = 1; next }
     /: test [^:]*: -+\]$/ { on = 0 }
     on' "$out/results/log" 2>/dev/null || true
echo "--- autopkgtest's summary"
cat "$out/results/summary" 2>/dev/null || tail -n 30 "$out/autopkgtest.log"

left=$(processes_in_root)
if [ -n "$left" ]; then
    echo "FAIL: left running in the root after the tests, now ended:" >&2
    echo "$left" >&2
    pids=$(cut -d' ' -f1 <<<"$left")
    kill $pids 2>/dev/null || true
    # Ten seconds to end on their own, then they are killed.
    for _ in $(seq 200); do
        [ -n "$(processes_in_root)" ] || break
        sleep 0.05
    done
    kill -KILL $pids 2>/dev/null || true
    while [ -n "$(processes_in_root)" ]; do sleep 0.05; done
    status=1
fi
if ! umount -R "$scratch"; then
    echo "FAIL: the root cannot be unmounted: $(processes_in_root)" >&2
    status=1
fi
[ "$status" = 0 ] || fail "autopkgtest or its root failed; autopkgtest's log is $out/autopkgtest.log"
echo PASS
