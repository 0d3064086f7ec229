#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser in the real window: started in a folder of pictures, the lists
# show it; a double click on a subfolder opens it and the file list follows.
source "$(dirname "$0")/../window/lib.sh"
program=$1

fixture=$(mktemp -d)
trap '_cleanup; rm -rf "$fixture"' EXIT
fixture=$(cd "$fixture" && pwd -P)
mkdir -p "$fixture/pics/Archive" "$fixture/pics/tools"
touch "$fixture/pics/Logo.bmp" "$fixture/pics/open.BMP" "$fixture/pics/notes.txt"

start_display 1024x768
cd "$fixture/pics" || exit
start_program "$program"
id=$(wait_for_window Olvirta)
read -r cx cy _ _ < <(client_geometry "$id")

# Folder rows are 16 pixels high, inside a 2-pixel frame, from (15, 10).
IFS=/ read -ra parts <<<"${fixture#/}/pics"
current=${#parts[@]}
row_y() { echo $((cy + 10 + 2 + 16 * $1 + 8)); }
row_x=$((cx + 15 + 150)) # right of every text
tools_row=$((current + 2)) # after "Archive"

# The file list's first row, as a number of distinct colours.
file_row_colours() {
    convert "$1" -crop "170x13+$((cx + 202))+$((cy + 12))" +repage -unique-colors -format '%w' info:
}

shot=$(screenshot browser_start)
highlight=$(pixel "$shot" "$row_x" "$(row_y "$current")")
base=$(pixel "$shot" "$row_x" "$(row_y "$tools_row")")
[ "$highlight" != "$base" ] || fail "the current folder row is not highlighted ($highlight)"
[ "$(file_row_colours "$shot")" -gt 1 ] || fail "the file list shows no names"

xdotool mousemove "$((cx + 15 + 60))" "$(row_y "$tools_row")" click --repeat 2 --delay 60 1

moved() {
    local shot
    shot=$(screenshot browser_opened)
    [ "$(pixel "$shot" "$row_x" "$(row_y $((current + 1)))")" = "$highlight" ] &&
        [ "$(pixel "$shot" "$row_x" "$(row_y "$current")")" = "$base" ]
}
wait_until "the opened folder to be highlighted" moved
shot=$(screenshot browser_opened)
[ "$(file_row_colours "$shot")" -eq 1 ] || fail "the file list still shows names"
echo "ok: $shot"
