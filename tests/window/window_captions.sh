#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The group box's caption "Resmin butonlar üzerindeki hali" ends inside its
# frame, clear of the frame's right edge, at every density the layout scales
# for (Xft.dpi, as desktops set it), as at 96: the caption's dark pixels stop
# before the last columns of the frame.
source "$(dirname "$0")/lib.sh"
program=$1

# Large enough for the window at 192 dpi (1137 x 592).
start_display 1600x1200

# caption_end <png> <box x> <box y> <box width> <band height>: the last column of
# the caption's dark pixels in the band along the box's top edge, in the box.
caption_end() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 40% txt:- |
        awk -F'[,: ]+' '/^[0-9]/ && /gray\(0\)|#000000/ { if ($1 > right) right = $1 }
            END { print right + 0 }'
}

# placed <id>: the outer size is 591 x 308 scaled by one text height / 13 and
# the window is centred on the 1600 x 1200 screen; sets height.
placed() {
    local x y w h
    read -r x y w h < <(outer_geometry "$1")
    ((x == (1600 - w) / 2 && y == (1200 - h) / 2)) || return 1
    for height in $(seq 13 40); do
        if (((591 * height + 6) / 13 == w && (308 * height + 6) / 13 == h)); then
            return 0
        fi
    done
    return 1
}

scaled() {
    echo $((($1 * height + 6) / 13))
}

# caption_painted: sets end from a screenshot; fails while no caption shows.
caption_painted() {
    end=$(caption_end "$(screenshot "captions-$dpi")" "$box_x" "$box_y" "$box_w" "$(scaled 13)")
    ((end > 0))
}

for dpi in 96 108 120 144 168 192; do
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
    start_program "$program"
    id=$(wait_for_window Olvirta)
    # The font grows by dpi / 96, the layout by the height of "0" in that font
    # / 13: the window is placed once its outer size follows the rule for some
    # text height and it stands centred.
    wait_until "the window placed at $dpi dpi" placed "$id"
    read -r cx cy _ < <(client_geometry "$id")
    box_x=$((cx + $(scaled 390))) box_y=$((cy + $(scaled 117))) box_w=$(scaled 170)
    wait_until "the caption painted at $dpi dpi" caption_painted
    echo "RESULT $dpi dpi: text height $height, group box $box_w wide, caption ends at $end"
    # The frame's right edge is its last two columns; one column stays clear.
    ((end <= box_w - 4)) || fail "at $dpi dpi the caption ends at $end, over the frame's edge at $((box_w - 2))"
    ((end >= box_w / 2)) || fail "at $dpi dpi the caption ends at $end, cut short"
    xdotool windowactivate --sync "$id" key alt+F4
    wait_for_exit "$PROGRAM_PID"
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE at $dpi dpi"
done
echo "PASS"
