#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a tracked source file does not name its licence in its head.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git work tree: licence lines not checked"
    exit 0
fi
missing=0
while read -r file; do
    case "$file" in
    *.png | *.md | *.svg | LICENSE | .gitignore | .clang-format) continue ;;
    # Formats without comments; debian/copyright states their licence.
    debian/changelog | debian/copyright | debian/source/format) continue ;;
    esac
    # The line must stand among the first three (after a shebang or an XPM tag).
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
        echo "no SPDX line: $file"
        missing=1
    fi
done < <(git ls-files)
exit $missing
