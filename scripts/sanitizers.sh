#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sanitizers as standing checks; ./test runs this after the Release build.
#
#   asan  build-asan/: the project with AddressSanitizer and
#         UndefinedBehaviorSanitizer, stopping at the first error, leaks
#         checked at every exit (a failure that unwinds through Qt leaves one);
#         then the test suite under it, window tests included. Left to the
#         Release build: the package test (it packages that build), the checks
#         of the tree (formatting, licence lines) and the benchmarks' runs; the
#         benchmarks are not built here.
#   tsan  build-tsan/: only the tests whose code runs on several threads
#         (bounded calls, folder I/O, the stalled volume, picking), and what
#         they run, with ThreadSanitizer. Qt is not built with it and its own
#         locking is hidden from it; a race it would report inside Qt goes, with
#         its reason, in scripts/tsan.supp.
#
# With both, the ThreadSanitizer build runs, at a lower priority, while the
# suite runs under AddressSanitizer: the suite mostly waits for windows.
#
# Usage: scripts/sanitizers.sh [--build] [asan] [tsan]   (both when none is
# named; --build builds and runs nothing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_only=no
if [ "${1:-}" = --build ]; then
    build_only=yes
    shift
fi
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(asan tsan)

jobs=$(nproc)
# The sanitizers' options are separated by spaces, colons or commas: a path in
# them is quoted, for a checkout whose path holds any of these.
asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=all"
tsan_flags="-fsanitize=thread"

# The tests whose code runs on several threads, and what they run.
threaded_tests=(tst_boundedcall tst_folderio tst_stalledvolume tst_picking)
threaded_targets=("${threaded_tests[@]}" boundedcall_threadlimit stallfs)

# configure <folder> <flags>: a build tree of its own, built with GCC, with the
# sanitizer flags on every compile and link; no benchmarks.
configure() {
    local folder=$1 flags=$2
    if [ ! -f "$folder/build.ninja" ]; then
        cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=None \
            -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer $flags" \
            -DCMAKE_EXE_LINKER_FLAGS="$flags" \
            -DOLVIRTA_BUILD_BENCH=OFF >/dev/null
    fi
}

build_asan() {
    configure build-asan "$asan_flags"
    echo "sanitizers: building with AddressSanitizer and UBSan in build-asan/"
    cmake --build build-asan
}

test_asan() {
    echo "sanitizers: the test suite under AddressSanitizer and UBSan"
    # The package is checked from the Release build; tst_largefolder counts the
    # memory it holds by standing in for malloc, as the sanitizer does itself.
    # The sanitizers split their options at spaces and colons, so the paths in
    # them are quoted.
    local status=0
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=\"$root/scripts/lsan.supp\":print_suppressions=0" \
        ctest --test-dir build-asan --output-on-failure -j"$jobs" \
        -E '^(tst_largefolder.*|window_screenreader)$' -LE 'tree|package' || status=$?
    # Qt's accessibility bridge keeps a copy of each key event until the
    # screen reader answers for it, and frees none it never answers: Orca,
    # slowed down by the sanitizer, lets some go unanswered. So the walk with
    # Orca is checked for every error but leaks.
    ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" \
        ctest --test-dir build-asan --output-on-failure -R '^window_screenreader$' || status=$?
    return "$status"
}

build_tsan() {
    configure build-tsan "$tsan_flags"
    echo "sanitizers: building the threaded tests with ThreadSanitizer in build-tsan/"
    cmake --build build-tsan --target "${threaded_targets[@]}"
}

test_tsan() {
    local pattern
    pattern="^($(
        IFS='|'
        echo "${threaded_tests[*]}"
    ))\$"
    echo "sanitizers: the threaded tests under ThreadSanitizer"
    # The tests start programs (QProcess) from a process with threads of its
    # own; the child only calls exec, which the sanitizer does not see.
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=\"$root/scripts/tsan.supp\"" \
        ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R "$pattern"
}

# Both: the ThreadSanitizer build beside the AddressSanitizer suite; the
# threaded tests run even when the suite failed.
both() {
    build_asan
    mkdir -p build-tsan
    (
        renice -n 10 -p "$BASHPID" >/dev/null
        build_tsan
    ) >build-tsan/build.log 2>&1 &
    local tsan_build=$!
    local asan_result=0
    test_asan || asan_result=$?
    if ! wait "$tsan_build"; then
        tail -n 40 build-tsan/build.log
        echo "sanitizers: the ThreadSanitizer build failed (build-tsan/build.log)" >&2
        exit 1
    fi
    test_tsan
    [ "$asan_result" -eq 0 ] || exit "$asan_result"
}

if [ "$build_only" = yes ]; then
    for check in "${checks[@]}"; do
        case $check in
        asan) build_asan ;;
        tsan) build_tsan ;;
        *)
            echo "usage: $0 [--build] [asan] [tsan]" >&2
            exit 2
            ;;
        esac
    done
    exit 0
fi

case "${checks[*]}" in
"asan tsan" | "tsan asan") both ;;
asan) build_asan && test_asan ;;
tsan) build_tsan && test_tsan ;;
*)
    echo "usage: $0 [--build] [asan] [tsan]" >&2
    exit 2
    ;;
esac
echo "sanitizers: no error, leak, race or undefined behaviour"
