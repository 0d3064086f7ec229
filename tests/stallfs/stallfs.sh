# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Helpers for tests that need a volume that stops answering: the stallfs
# program mounted in a mount namespace of the test's own. No other process on
# the machine sees the mount, so nothing outside the test can stall on it, and
# it goes away with the namespace even if the test is killed.
#
#   stallfs_enter_namespace "$0" "$@"  re-runs the script in its own namespace
#   stallfs_mount <stallfs>            mounts it; sets STALLFS_BACKING (the folder
#                                      it shows), STALLFS_MOUNT and STALLFS_GATE
#   stallfs_stall, stallfs_release     every call on the mount waits / goes on
#   stallfs_stall cached               only the calls a client cannot answer from
#                                      its cache wait (listings, opens, reads)
#   stallfs_wait_unstuck <pid>         waits until no thread of <pid> waits on it
#   stallfs_cleanup                    for the script's EXIT trap
#
# Where FUSE cannot be used the test is skipped: a message and exit code 77.

STALLFS_SKIP_CODE=77

stallfs_skip() {
    echo "SKIP: $*" >&2
    exit "$STALLFS_SKIP_CODE"
}

stallfs_enter_namespace() {
    [ -z "${STALLFS_IN_NAMESPACE:-}" ] || return 0
    [ -c /dev/fuse ] || stallfs_skip "no /dev/fuse on this machine"
    { : <>/dev/fuse; } 2>/dev/null || stallfs_skip "/dev/fuse cannot be opened by $(id -un)"
    command -v fusermount3 >/dev/null || stallfs_skip "fusermount3 is missing (package fuse3)"
    local refusal
    if ! refusal=$(unshare --mount --propagation private true 2>&1); then
        if [ "$(id -u)" = 0 ]; then
            stallfs_skip "no mount namespace of our own: unshare -m is refused here even to root ($refusal)"
        fi
        stallfs_skip "no mount namespace of our own: unshare -m needs root, and this is $(id -un) ($refusal)"
    fi
    STALLFS_IN_NAMESPACE=1 exec unshare --mount --propagation private bash "$@"
}

_stallfs_mounted() {
    grep -qF " $STALLFS_MOUNT ro," /proc/self/mountinfo
}

stallfs_mount() {
    local binary=$1 deadline=$((SECONDS + 30))
    _stallfs_dir=$(cd "$(mktemp -d)" && pwd -P)
    STALLFS_BACKING=$_stallfs_dir/backing
    STALLFS_MOUNT=$_stallfs_dir/photos
    STALLFS_GATE=$_stallfs_dir/gate
    export STALLFS_BACKING STALLFS_MOUNT STALLFS_GATE
    mkdir -p "$STALLFS_BACKING" "$STALLFS_MOUNT"
    "$binary" "$STALLFS_BACKING" "$STALLFS_MOUNT" "$STALLFS_GATE" 2>"$_stallfs_dir/log" &
    _stallfs_pid=$!
    until _stallfs_mounted; do
        if ! kill -0 "$_stallfs_pid" 2>/dev/null || ((SECONDS >= deadline)); then
            stallfs_skip "the stall file system could not be mounted: $(cat "$_stallfs_dir/log")"
        fi
        sleep 0.05
    done
}

stallfs_stall() {
    if [ "${1:-}" = cached ]; then
        printf cached >"$STALLFS_GATE"
    else
        touch "$STALLFS_GATE"
    fi
}

stallfs_release() {
    rm -f "$STALLFS_GATE"
}

# A program refuses further calls to a share while one is stuck on it, so a
# test that goes on after the release waits until the stuck call is back.
stallfs_wait_unstuck() {
    local pid=$1 deadline=$((SECONDS + 30))
    while grep -qs request_wait_answer /proc/"$pid"/task/*/wchan; do
        if ((SECONDS >= deadline)); then
            echo "threads of $pid still wait on a file system" >&2
            return 1
        fi
        sleep 0.05
    done
}

stallfs_cleanup() {
    [ -n "${_stallfs_dir:-}" ] || return 0
    stallfs_release
    if _stallfs_mounted; then
        fusermount3 -u "$STALLFS_MOUNT" 2>/dev/null || fusermount3 -uz "$STALLFS_MOUNT" 2>/dev/null ||
            umount -l "$STALLFS_MOUNT" 2>/dev/null || true
    fi
    kill "$_stallfs_pid" 2>/dev/null || true
    wait "$_stallfs_pid" 2>/dev/null || true
    rm -rf --one-file-system "$_stallfs_dir"
    _stallfs_dir=
}
