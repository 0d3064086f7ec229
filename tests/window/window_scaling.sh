#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on a 144-dpi X display (Xft.dpi, as desktops set it): the font
# grows to 17 pixels, which measure 20 high, so every place and size of the
# layout grows by 20 / 13, and the bitmaps still show one screen pixel per
# bitmap pixel.
source "$(dirname "$0")/lib.sh"
program=$1

folder=$(mktemp -d)
trap '_cleanup; rm -rf "$folder"' EXIT
write_red_blue_strip "$folder/strip.bmp"

start_display 1024x768
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	144"
pushd "$folder" >/dev/null || exit
start_program "$program"
popd >/dev/null || exit
id=$(wait_for_window Olvirta)

# scaled <design pixels>: the rule's x 20 / 13, rounded.
scaled() {
    echo $((($1 * 20 + 6) / 13))
}

echo "--- outer size 909 x 474 (591 x 308 scaled), centred on the 1024 x 768 screen"
wait_for_value "outer geometry" "57 147 909 474" outer_geometry "$id"
read -r cx cy _ < <(client_geometry "$id")
shot=$(screenshot scaling-main)

echo "--- FileListBox1 begins at x = 308 (200 scaled)"
face=$(pixel "$shot" $((cx + 300)) $((cy + 200)))
[ "$(pixel "$shot" $((cx + 307)) $((cy + 200)))" = "$face" ] || fail "FileListBox1 begins left of 308"
[ "$(pixel "$shot" $((cx + 308)) $((cy + 200)))" != "$face" ] || fail "FileListBox1 begins right of 308"

# red_patch <x> <y> <width> <height>: "<count> <bounding box>" of the pure red
# pixels in a rectangle of the client area; the rectangle's corners must not be red.
red_patch() {
    local shot
    shot=$(screenshot scaling-picture)
    convert "$shot" -crop "$3x$4+$((cx + $1))+$((cy + $2))" +repage \
        -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -format "%[fx:round(mean*w*h)] %@\n" info:
}

echo "--- a 16 x 16 cell covers 16 x 16 screen pixels in the preview and on SpeedButton1"
xdotool windowactivate --sync "$id"
xdotool key Down
# Image1 lies at (10, 10) in Panel1 at (390, 10); the rectangle starts one pixel
# before it so that its corner shows the panel.
image_x=$(($(scaled 390) + $(scaled 10)))
image_y=$(($(scaled 10) + $(scaled 10)))
wait_for_value "the red cell in the preview" "255 16x16+1+1" \
    red_patch $((image_x - 1)) $((image_y - 1)) 40 40
# SpeedButton1 lies at (15, 25) in GroupBox1 at (390, 117).
button_x=$(($(scaled 390) + $(scaled 15)))
button_y=$(($(scaled 117) + $(scaled 25)))
read -r count box < <(red_patch "$button_x" "$button_y" "$(scaled 35)" "$(scaled 35)")
[ "$count" = 255 ] || fail "SpeedButton1 shows $count red pixels, wanted 255"
[ "${box%%+*}" = 16x16 ] || fail "SpeedButton1's red cell covers $box"
screenshot scaling-main >/dev/null

echo "--- the About box: 528 x 409 (343 x 266 scaled), centred"
xdotool mousemove $((cx + 300)) $((cy + 430)) click 3
wait_until "the popup menu" popup_menu_at $((cx + 300)) $((cy + 430))
xdotool key Up Return
about=$(wait_for_window "Olvirta Hakkında...")
read -r _ _ w h < <(client_geometry "$about")
[ "$w $h" = "528 409" ] || fail "the About box's client area is $w x $h"
read -r left right top bottom < <(frame_extents "$about")
wait_for_value "the About box's place" \
    "$(((1024 - 528 - left - right) / 2)) $(((768 - 409 - top - bottom) / 2))" outer_origin "$about"
screenshot scaling-about >/dev/null
xdotool key Return
wait_for_no_window "Olvirta Hakkında..."

xdotool windowactivate --sync "$id" key alt+F4
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
