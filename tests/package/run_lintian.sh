#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lintian --pedantic on the source package and the binary packages: errors and
# warnings fail the test; the other tags are listed. Overrides, each with its
# reason, are in debian/*lintian-overrides (lintian --show-overrides lists
# them, but then exits with status 2 whatever it found).
# Usage: run_lintian.sh CHANGES
set -euo pipefail
changes=$(realpath "$1")
# lintian leaves its cache files of ELF data in its temporary folder.
TMPDIR=$(mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
status=0
lintian --pedantic --display-info --display-experimental --fail-on error,warning \
    "$changes" >"$changes.lintian" 2>&1 || status=$?
grep -v "^running with root privileges" "$changes.lintian" || true
[ "$status" = 0 ] || { echo "FAIL: lintian reports errors or warnings (status $status)" >&2; exit 1; }
echo PASS
