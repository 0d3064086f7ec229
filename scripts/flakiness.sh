#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures flakiness: runs the whole suite (./test) several times, each time in
# a fresh clone of the current commit, and prints how often each stage and
# each test failed. The clones go in turn under /tmp and, with a space in
# their path, under /var/tmp (or the folder given), and are kept, each with
# the log of its run beside it (<clone>.log), for a look afterwards.
#
# Usage: scripts/flakiness.sh [-n RUNS] [-k BUSY_CORES] [-d FOLDER] [-c COMMAND]
#   -n RUNS        how many runs (default 5)
#   -k BUSY_CORES  busy loops kept running beside the suite, one per core
#                  (default 0), as other work on a shared machine
#   -d FOLDER      where the clones not under /tmp go (default /var/tmp)
#   -c COMMAND     what runs in each clone instead of ./test, for instance
#                  'scripts/build.sh && ctest --test-dir build -R tst_largefolder'
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

runs=5
busy=0
other=/var/tmp
command=./test
while getopts "n:k:d:c:" option; do
    case $option in
    n) runs=$OPTARG ;;
    k) busy=$OPTARG ;;
    d) other=$OPTARG ;;
    c) command=$OPTARG ;;
    *)
        sed -n '9,15s/^# \{0,1\}//p' "$0" >&2
        exit 2
        ;;
    esac
done

commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "flakiness: the checkout has uncommitted changes; the clones run commit $commit without them"
fi

busy_pids=()
stop_busy_loops() {
    local pid
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_busy_loops EXIT
for ((core = 0; core < busy; core++)); do
    bash -c 'while :; do :; done' &
    busy_pids+=($!)
done

stamp=$(date +%Y%m%d-%H%M%S)
declare -A stage_failures=() test_failures=()
logs=()
for ((run = 1; run <= runs; run++)); do
    if ((run % 2 == 1)); then
        clone=/tmp/olvirta-flakiness-$stamp/run-$run
    else
        clone="$other/olvirta-flakiness-$stamp/run $run"
    fi
    mkdir -p "$(dirname "$clone")"
    git clone --quiet --no-checkout "$source" "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"
    echo "flakiness: run $run of $runs in '$clone' ($busy busy cores)"
    log=$clone.log
    start=$SECONDS
    status=0
    (cd "$clone" && bash -c "$command") >"$log" 2>&1 || status=$?
    took=$((SECONDS - start))
    logs+=("$log")
    stages=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1 || true)
    echo "flakiness: run $run ended with status $status after $((took / 60)) min $((took % 60)) s" \
        "${stages:+(stages: $stages)}"

    # The stages that failed, from ./test's summary, and the tests CTest
    # listed as failed in each stage ("The following tests FAILED:").
    while IFS=$'\t' read -r kind name; do
        if [ "$kind" = stage ]; then
            stage_failures[$name]=$((${stage_failures[$name]:-0} + 1))
        else
            test_failures[$name]=$((${test_failures[$name]:-0} + 1))
        fi
    done < <(awk '
        /^=== stage [a-z]+: / { stage = $3; sub(/:$/, "", stage) }
        /^=== summary/ { summary = 1; next }
        summary && $2 == "FAILED" { print "stage\t" $1 }
        /^The following tests FAILED:/ { listing = 1; next }
        listing && /^[ \t]+[0-9]+ - / { print "test\t" (stage ? stage ": " : "") $3; next }
        { listing = 0 }
    ' "$log" | sort -u)
done

echo
echo "Failures in $runs runs of '$command' at commit ${commit:0:12}, $busy busy cores beside:"
if [ ${#stage_failures[@]} -eq 0 ] && [ ${#test_failures[@]} -eq 0 ]; then
    echo "  none"
fi
if [ ${#stage_failures[@]} -gt 0 ]; then
    for name in "${!stage_failures[@]}"; do
        printf '  %3d of %d  stage %s\n' "${stage_failures[$name]}" "$runs" "$name"
    done | sort -k1,1nr -k5
fi
if [ ${#test_failures[@]} -gt 0 ]; then
    for name in "${!test_failures[@]}"; do
        printf '  %3d of %d  %s\n' "${test_failures[$name]}" "$runs" "$name"
    done | sort -k1,1nr -k4
fi
echo "Logs:"
printf '  %s\n' "${logs[@]}"
