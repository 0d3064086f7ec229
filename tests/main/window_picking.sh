#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main task as a person does it, in a real window: start in a folder of
# bitmaps, pick one with the keyboard, see it in the preview and on the three
# buttons, then type a new count into the number box.
source "$(dirname "$0")/../window/lib.sh"
program=$1

folder=$(mktemp -d)
trap '_cleanup; rm -rf "$folder"' EXIT
# A two-cell strip on a lime ground (its transparent colour): a red square in
# cell 1, a blue one in cell 2.
convert -size 32x16 xc:lime -fill red -draw "rectangle 4,4 11,11" \
    -fill blue -draw "rectangle 20,4 27,11" -type truecolor "BMP3:$folder/glyph.bmp"

start_display 1024x768
pushd "$folder" >/dev/null || exit # the program starts in the folder of bitmaps
start_program "$program"
popd >/dev/null || exit
id=$(wait_for_window Olvirta)
read -r cx cy _ < <(client_geometry "$id")

# pixel_at <x> <y>: the colour of a point of the client area, from a screenshot.
pixel_at() {
    pixel "$(screenshot picking)" $((cx + $1)) $((cy + $2))
}

echo "--- the file list has the focus; Down picks the first file"
xdotool windowactivate --sync "$id"
xdotool key Down
# Preview at (400, 20) in the window: cell pixel (5, 5) is red.
wait_for_value "the preview" "255,0,0" pixel_at 405 25
# Up button at (405, 142): the 16 x 16 cell sits at (10, 10), its red square at 14..21.
[ "$(pixel_at 422 159)" = "255,0,0" ] || fail "the up button does not show cell 1"
# Disabled button at (457, 142) shows cell 2: the blue square stays blue.
[ "$(pixel_at 474 159)" = "0,0,255" ] || fail "the disabled button does not show cell 2"
# Held-down button at (509, 142) shows cell 1 one pixel right and down.
[ "$(pixel_at 527 160)" = "255,0,0" ] || fail "the held-down button does not show cell 1"

echo "--- a count of 1 shows the whole strip on the buttons"
xdotool mousemove $((cx + 512)) $((cy + 234)) click 1
xdotool key ctrl+a type 1
# The whole 32-pixel strip now starts at x = 2: its blue square covers 22..29.
wait_for_value "the up button's picture" "0,0,255" pixel_at 430 157
screenshot picking >/dev/null

echo "--- Delete from the keyboard edits the number: 31, Home, Delete leaves 1"
not_blue_at() {
    [ "$(pixel_at "$1" "$2")" != "0,0,255" ]
}
xdotool key ctrl+a type 31
wait_until "the up button's picture for a count above 4" not_blue_at 430 157
xdotool key Home Delete
wait_for_value "the up button's picture for a count of 1" "0,0,255" pixel_at 430 157

echo "--- a popup menu opened and closed over the number box leaves 7 as typed"
# digit: the first character of the number box (at 504, 224), without the caret.
digit() {
    convert "$(screenshot picking)" -crop "7x14+$((cx + 507))+$((cy + 228))" +repage \
        -format '%#\n' info:
}
differs_from() {
    [ "$(digit)" != "$1" ]
}
no_popup_menu_at() {
    ! popup_menu_at "$@"
}
xdotool key ctrl+a type 4
wait_until "the up button's picture for a count of 4" not_blue_at 430 157
four=$(digit)
xdotool key ctrl+a type 7
wait_until "the 7 typed" differs_from "$four"
seven=$(digit)
xdotool mousemove $((cx + 515)) $((cy + 234)) click 3
wait_until "the popup menu" popup_menu_at $((cx + 515)) $((cy + 234))
xdotool key Escape
wait_until "the popup menu to close" no_popup_menu_at $((cx + 515)) $((cy + 234))
[ "$(digit)" = "$seven" ] || fail "the number changed when the popup menu opened"
# Leaving the box for the file list brings the number into 1..4.
xdotool mousemove $((cx + 250)) $((cy + 100)) click 1
wait_for_value "the number after leaving the box" "$four" digit

echo "--- Çıkış ends the program"
xdotool key ctrl+a type 2
xdotool mousemove $((cx + 300)) $((cy + 275)) click 3
wait_until "the popup menu" popup_menu_at $((cx + 300)) $((cy + 275))
xdotool key Down Return
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
