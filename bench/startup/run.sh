#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the start-up benchmark on a private Xvfb with openbox.
# Usage: bench/startup/run.sh [build-dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
source "$root/scripts/display.sh"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
start_display 1024x768
dir=$build/bench/startup
"$dir/bench_startup" "$dir/olvirta_firstpaint" "$dir/minimal_firstpaint" "${2:-15}" \
    "$dir/minimal_label_firstpaint"
