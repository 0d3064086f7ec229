#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main window in a real X11 session: its place and size, the popup menu, and
# the three ways to end the program.
source "$(dirname "$0")/lib.sh"
program=$1

start_display 1024x768

echo "--- first show: centred on the screen, 591 x 308 with its frame"
start_program "$program"
id=$(wait_for_window Olvirta)
# The program corrects its size and place once the window manager has framed it.
wait_for_value "outer geometry" "216 230 591 308" outer_geometry "$id"

echo "--- no minimise or maximise among the window's functions"
# Motif hints: flags, functions; functions hold resize 2, move 4, close 32, never
# minimise 8 or maximise 16.
functions=$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)
(((functions & 24) == 0 && (functions & 32) != 0)) || fail "window functions are $functions"

echo "--- right-click opens the popup menu at the pointer; Çıkış chosen by keyboard"
read -r cx cy _ < <(client_geometry "$id")
xdotool mousemove $((cx + 300)) $((cy + 270)) click 3
wait_until "the popup menu at the pointer" popup_menu_at $((cx + 300)) $((cy + 270))
screenshot shell-popup >/dev/null
xdotool key Down Return
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code after Çıkış is $EXIT_CODE"

echo "--- a moved window stays where the user put it"
start_program "$program"
id=$(wait_for_window Olvirta)
wait_for_value "outer geometry" "216 230 591 308" outer_geometry "$id"
xdotool windowmove "$id" 40 50 # the client's corner; the frame lies around it
# The frame's size follows the window manager's theme and font, as it says.
read -r left _ top _ < <(frame_extents "$id")
moved="$((40 - left)) $((50 - top))"
wait_for_value "place after the move" "$moved" outer_origin "$id"
read -r cx cy _ < <(client_geometry "$id")
xdotool mousemove $((cx + 300)) $((cy + 270)) click 3
wait_until "the popup menu" popup_menu_at $((cx + 300)) $((cy + 270))
xdotool key Escape
[ "$(outer_origin "$id")" = "$moved" ] || fail "the window moved back to $(outer_origin "$id")"

echo "--- Alt+F4 ends the program with exit code 0"
xdotool windowactivate --sync "$id" key alt+F4
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code after Alt+F4 is $EXIT_CODE"

echo "--- the title bar's close button ends the program with exit code 0"
start_program "$program"
id=$(wait_for_window Olvirta)
read -r x y w _ < <(outer_geometry "$id")
read -r _ _ top _ < <(frame_extents "$id")
# openbox draws the close button at the right end of the title bar.
xdotool mousemove $((x + w - 10)) $((y + top / 2)) click 1
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code after the close button is $EXIT_CODE"

echo "PASS"
