#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the bitmap reader for a bounded time (default 60 s): builds the
# libFuzzer target with clang, ASan and UBSan in build-fuzz/ and runs it over
# the seed corpus, the regression files and what earlier runs found. Any crash,
# leak or undefined behaviour fails the run and leaves the input in
# build-fuzz/crashes/. Skipped when clang is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found, fuzzing skipped"
    exit 0
fi
if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DOLVIRTA_BUILD_FUZZ=ON -DOLVIRTA_BUILD_TESTS=OFF -DOLVIRTA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build-fuzz --target fuzz_bmp bmp_seeds

mkdir -p build-fuzz/corpus build-fuzz/crashes
echo "fuzz: running the bitmap reader for ${seconds} s"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-fuzz/fuzz/fuzz_bmp -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
    -artifact_prefix=build-fuzz/crashes/ -print_final_stats=1 \
    build-fuzz/corpus build-fuzz/fuzz/seeds fuzz/regressions 2>build-fuzz/fuzz.log || {
    tail -n 60 build-fuzz/fuzz.log
    echo "fuzz: FAILED; the input is in build-fuzz/crashes/" >&2
    exit 1
}
grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' build-fuzz/fuzz.log || true
echo "fuzz: no crash, leak or undefined behaviour"
