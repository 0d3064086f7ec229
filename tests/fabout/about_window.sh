#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The About dialog in a real window: opened from the main window's popup menu
# with the keyboard, centred on the screen the first time, closed with Enter,
# then reopened where the user left it.
source "$(dirname "$0")/../window/lib.sh"

program=$1
about_title="Olvirta Hakkında..."
screen_w=1024
screen_h=768

start_display "${screen_w}x${screen_h}"
start_program "$program"
main=$(wait_for_window Olvirta)

# Right-click in the main window, wait for the popup, choose its last item
# ("Program Hakkında...") with the keyboard.
open_about() {
    local x y
    read -r x y _ < <(client_geometry "$main")
    xdotool mousemove $((x + 385)) $((y + 110)) click 3
    wait_until "the popup menu" popup_menu_at $((x + 385)) $((y + 110))
    xdotool key Up Return
    wait_for_window "$about_title"
}

is_at() {
    local gx gy
    read -r gx gy _ < <(client_geometry "$1")
    [ "$gx $gy" = "$2 $3" ]
}

is_elsewhere() {
    ! is_at "$@"
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# --- first showing: title, size, hints, centred by its outer size
about=$(open_about)
title=$(xprop -id "$about" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
[ "$title" = "$about_title" ] || fail "title is '$title'"

read -r x y w h < <(client_geometry "$about")
[ "$w $h" = "343 266" ] || fail "client area is ${w}x$h, wanted 343x266"
hints=$(xprop -id "$about" WM_NORMAL_HINTS)
grep -q "minimum size: 343 by 266" <<<"$hints" || fail "resizable: $hints"
grep -q "maximum size: 343 by 266" <<<"$hints" || fail "resizable: $hints"

read -r left right top bottom < <(frame_extents "$about")
outer_w=$((343 + left + right))
outer_h=$((266 + top + bottom))
want_x=$(((screen_w - outer_w) / 2 + left))
want_y=$(((screen_h - outer_h) / 2 + top))
wait_until "the dialog centred at $want_x,$want_y" is_at "$about" "$want_x" "$want_y"

# Painted as laid out: the etched line's lower row is the highlight colour,
# its upper row darker than the face around it.
read -r x y w h < <(client_geometry "$about")
shot=$(screenshot about_first)
face=$(pixel "$shot" $((x + 150)) $((y + 166)))
upper=$(pixel "$shot" $((x + 150)) $((y + 167)))
lower=$(pixel "$shot" $((x + 150)) $((y + 168)))
[ "$lower" = "255,255,255" ] || fail "bevel lower row is $lower"
[ "$upper" != "$face" ] && [ "$upper" != "$lower" ] || fail "bevel upper row is $upper"

# --- Enter closes it; the main window is active and takes input again
wait_until "the dialog to take the focus" is_active "$about"
xdotool key Return
wait_for_no_window "$about_title"
wait_until "the main window to be active again" is_active "$main"

# --- reopened (the menu works again), moved by the user, closed with Alt+F4
about=$(open_about)
wait_until "the dialog in its first place" is_at "$about" "$want_x" "$want_y"
xdotool windowmove "$about" 40 60
wait_until "the dialog to move" is_elsewhere "$about" "$want_x" "$want_y"
read -r moved_x moved_y w h < <(client_geometry "$about")
wait_until "the dialog to take the focus" is_active "$about"
xdotool key alt+F4
wait_for_no_window "$about_title"

# --- the third showing opens where it was left, not centred again
about=$(open_about)
wait_until "the dialog where it was left ($moved_x,$moved_y)" is_at "$about" "$moved_x" "$moved_y"
screenshot about_reopened >/dev/null
wait_until "the dialog to take the focus" is_active "$about"
xdotool key Return
wait_for_no_window "$about_title"

# --- the program ends normally
wait_until "the main window to be active again" is_active "$main"
xdotool key alt+F4
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
