#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds the project in build/, Release.
# Usage: scripts/build.sh [--program] [target...]; without targets everything
# is built. --program configures a new tree without the tests and benchmarks,
# whose packages ./run does not install; without it a tree configured so is
# configured again with them.
set -euo pipefail
cd "$(dirname "$0")/.."
everything=ON
if [ "${1:-}" = --program ]; then
    everything=OFF
    shift
fi
configured=$(sed -n 's/^OLVIRTA_BUILD_TESTS:BOOL=//p' build/CMakeCache.txt 2>/dev/null || true)
if [ ! -f build/build.ninja ] || { [ "$everything" = ON ] && [ "$configured" != ON ]; }; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DOLVIRTA_BUILD_TESTS="$everything" -DOLVIRTA_BUILD_BENCH="$everything"
fi
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build "${targets[@]}"
