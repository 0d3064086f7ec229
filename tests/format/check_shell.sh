#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails on any shellcheck warning or error in a tracked shell script: the *.sh
# files and every other tracked file that starts with a shell's #! line (./run,
# ./test, the package's tests). .shellcheckrc lets it follow what they source.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v shellcheck >/dev/null; then
    echo "shellcheck not found: shell scripts not checked"
    exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git work tree: shell scripts not checked"
    exit 77
fi
scripts=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    if [[ $file != *.sh ]]; then
        first=
        IFS= read -r first <"$file" || true
        [[ $first =~ ^#!.*[/[:space:]](ba|da)?sh([[:space:]]|$) ]] || continue
    fi
    scripts+=("$file")
done < <(git ls-files -z)
((${#scripts[@]} > 0)) || { echo "no shell scripts found"; exit 1; }
shellcheck --severity=warning "${scripts[@]}"
echo "${#scripts[@]} shell scripts without shellcheck warnings"
