#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures (once) and builds the project in build/, Release.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build
