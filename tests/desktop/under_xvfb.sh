#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test program on a private X server of its own, 1024 x 768, with no
# window manager: the test plays that part itself where it needs one.
# Usage: under_xvfb.sh <test program> [args...]
set -euo pipefail
source "$(dirname "$0")/../../scripts/display.sh"

until _start_xvfb 1024x768; do
    if ((SECONDS >= _display_deadline)); then
        echo "SKIP: no Xvfb could be started"
        exit 77
    fi
done
QT_QPA_PLATFORM=xcb "$@"
