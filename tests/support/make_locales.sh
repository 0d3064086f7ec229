#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the locales that tests of alphabetical order run under, in a folder of
# the build (tests find them through LOCPATH); the system's own locales stay
# as they are. A locale that cannot be made is reported and left out: its
# tests skip, naming it.
#   make_locales.sh <folder> <name>...     e.g. make_locales.sh build/locales tr_TR
folder=$1
shift
mkdir -p "$folder"
for name in "$@"; do
    [ -e "$folder/$name.UTF-8/LC_COLLATE" ] && continue
    if ! localedef -i "$name" -f UTF-8 "$folder/$name.UTF-8" 2>"$folder/$name.log"; then
        # localedef warns on some sources and still writes a usable locale.
        [ -e "$folder/$name.UTF-8/LC_COLLATE" ] ||
            echo "cannot make $name.UTF-8 (package locales): $(tail -n 1 "$folder/$name.log")" >&2
    fi
done
exit 0
