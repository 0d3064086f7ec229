#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The three glyph buttons in the running program, driven with the real pointer:
# the pressed look follows the pointer while the button is held, the held-down
# button toggles, and a right-click on the disabled one opens the window's menu.
source "$(dirname "$0")/../window/lib.sh"
program=$1

start_display 1024x768
start_program "$program"
id=$(wait_for_window Olvirta)

shot=$(mktemp --suffix=.png)

# The buttons' corners in the client area: GroupBox1 at (390, 117), the buttons
# at (15, 25), (67, 25) and (119, 25) in it.
button_x=(405 457 509)
button_y=142

# look <button> <x> <y>...: the colours of points of a button (0-based index), as
# one line, from a fresh screenshot.
look() {
    local button=$1 cx cy
    shift
    read -r cx cy _ < <(client_geometry "$id")
    import -window root "$shot"
    local out=()
    while (($# > 0)); do
        out+=("$(pixel "$shot" $((cx + button_x[button] + $1)) $((cy + button_y + $2)))")
        shift 2
    done
    echo "${out[*]}"
}

# point <button> <x> <y>: screen coordinates of a point of a button.
point() {
    local cx cy
    read -r cx cy _ < <(client_geometry "$id")
    echo "$((cx + button_x[$1] + $2)) $((cy + button_y + $3))"
}

# Raised: highlight at the top-left corner, dark shadow at the bottom-right one;
# pushed: the other way round.
raised() { read -r a b < <(look "$1" 0 0 34 34); [ "$a" = "$highlight" ] && [ "$b" = "$dark" ]; }
pushed() { read -r a b < <(look "$1" 0 0 34 34); [ "$a" = "$dark" ] && [ "$b" = "$highlight" ]; }
# The checkerboard shows as two neighbouring interior pixels that differ.
checkered() { read -r a b < <(look "$1" 2 2 3 2); [ "$a" != "$b" ]; }
plain() { read -r a b < <(look "$1" 2 2 3 2); [ "$a" = "$b" ]; }

echo "--- at start: SpeedButton1 and 2 raised, SpeedButton3 pushed on the checkerboard"
# Drawn once SpeedButton1's corners are SpeedButton3's the other way round.
frames_drawn() {
    local a b c d
    read -r a b < <(look 0 0 0 34 34)
    read -r c d < <(look 2 0 0 34 34)
    [ "$a" = "$d" ] && [ "$b" = "$c" ] && [ "$a" != "$b" ]
}
wait_until "the buttons drawn" frames_drawn
read -r highlight dark < <(look 0 0 0 34 34)
pushed 2 || fail "SpeedButton3 is not pushed"
checkered 2 || fail "SpeedButton3 shows no checkerboard"
raised 1 || fail "SpeedButton2 is not raised"
screenshot glyph-start >/dev/null

echo "--- SpeedButton1: pressed while held inside, up outside, up after the release"
read -ra at < <(point 0 17 17)
xdotool mousemove "${at[@]}" mousedown 1
wait_until "SpeedButton1 pressed" pushed 0
plain 0 || fail "a pressed SpeedButton1 shows the checkerboard"
read -ra at < <(point 0 35 17)
xdotool mousemove "${at[@]}"
wait_until "SpeedButton1 up with the pointer just right of it" raised 0
read -ra at < <(point 0 34 17)
xdotool mousemove "${at[@]}"
wait_until "SpeedButton1 pressed again" pushed 0
xdotool mouseup 1
wait_until "SpeedButton1 up after the release" raised 0

echo "--- SpeedButton3: a click raises it, a release outside leaves it, a click lowers it"
read -ra at < <(point 2 17 17)
xdotool mousemove "${at[@]}" click 1
wait_until "SpeedButton3 up" raised 2
plain 2 || fail "a raised SpeedButton3 still shows the checkerboard"
xdotool mousedown 1
wait_until "SpeedButton3 pressed" pushed 2
read -ra at < <(point 2 17 35)
xdotool mousemove "${at[@]}" mouseup 1
wait_until "SpeedButton3 still up after a release below it" raised 2
read -ra at < <(point 2 17 17)
xdotool mousemove "${at[@]}" click 1
wait_until "SpeedButton3 held down again" checkered 2
pushed 2 || fail "SpeedButton3 is not pushed"

echo "--- SpeedButton2: a left press does nothing; a right-click opens the menu"
read -ra at < <(point 1 17 17)
xdotool mousemove "${at[@]}" mousedown 1
raised 1 || fail "the disabled SpeedButton2 reacted to a press"
xdotool mouseup 1
xdotool click 3
read -ra at < <(point 1 17 17)
wait_until "the popup menu over SpeedButton2" popup_menu_at "${at[@]}"
screenshot glyph-popup >/dev/null
xdotool key Escape

rm -f "$shot"
echo "PASS"
