#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures (once) and builds the project in build/, Release.
# Usage: scripts/build.sh [target...]; without targets everything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build "${targets[@]}"
