#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test program with the stall file system mounted where only it sees
# it; the program finds it through STALLFS_BACKING, STALLFS_MOUNT and
# STALLFS_GATE (see stallfs.sh).
#   with_stallfs.sh <stallfs> <program> [args...]
set -euo pipefail
source "$(dirname "$0")/stallfs.sh"
stallfs_enter_namespace "$0" "$@"
trap stallfs_cleanup EXIT
stallfs_mount "$1"
shift
"$@"
