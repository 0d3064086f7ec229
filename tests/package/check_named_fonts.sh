#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fonts the windows ask for by name are the ones that debian/tests/fonts
# checks the installed package for: a new font named in the code must be
# listed there, and brought by a package in debian/control's Depends.
# Usage: check_named_fonts.sh WINDOW_FONTS LIST
set -euo pipefail
asked=$("$1")
[ -n "$asked" ] || { echo "FAIL: the windows ask for no font by name" >&2; exit 1; }
echo "$asked"
diff <(grep -v '^#' "$2") <(echo "$asked") ||
    { echo "FAIL: $2 differs from the fonts the windows ask for by name (< listed, > asked)" >&2; exit 1; }
echo PASS
