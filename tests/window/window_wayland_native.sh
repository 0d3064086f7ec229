#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on a Wayland desktop with no X server to reach (DISPLAY unset):
# it runs natively, and keeps what a native client can. The compositor places
# its windows and tells nothing of them, so everything here is read from the
# screen: the window keeps its outer size where Qt draws the frame, the popup
# menu opens at the pointer, its About command opens the About box, Enter
# closes it, Çıkış ends the program with exit code 0, and nothing is written to
# standard error.
# Usage: window_wayland_native.sh <program> <compositor>
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/desktops.sh"
enter_private_namespace "$0" "$@"

program=$1
compositor=$2

folder=$(mktemp -d)
trap '_cleanup; rm -rf "$folder"' EXIT
errors=$folder/stderr
mkdir "$folder/start"

start_wayland_native "$compositor"

fail() {
    echo "FAIL: $* (screen: $(screen_shot "native-$compositor-failed" 2>/dev/null); standard error: $(cat "$errors"))" >&2
    exit 1
}

# changed_area <before.png> <after.png>: "<width>x<height>+<x>+<y>" of what
# differs, "0x0..." when nothing does. (The black border keeps a difference
# that covers the whole screen from looking like none.)
changed_area() {
    local area
    area=$(compare -metric AE -fuzz 2% "$1" "$2" -compose src -highlight-color white \
        -lowlight-color black png:- 2>/dev/null |
        convert - -bordercolor black -border 1 -format '%@' info:) || true
    awk -F'[x+]' '{ print $1 "x" $2 "+" $3 - 1 "+" $4 - 1 }' <<<"$area"
}

# shot: a screenshot in $latest; the one before it stays in $previous.
shots=0
latest=
shot() {
    shots=$((shots + 1))
    previous=$latest
    latest=$(screen_shot "native-$compositor-$((shots % 2))")
}

# keep <name>: keeps the latest screenshot under a name; prints its path.
keep() {
    cp "$latest" "${latest%/*}/native-$compositor-$1.png"
    echo "${latest%/*}/native-$compositor-$1.png"
}

# screen_changed_from <png>: the screen no longer looks like the picture.
screen_changed_from() {
    shot
    [ -n "$(changed_area "$1" "$latest" | grep -v '^0x0')" ]
}

# settled: two screenshots in a row alike.
settled() {
    shot
    [ -n "$previous" ] && [ -z "$(changed_area "$previous" "$latest" | grep -v '^0x0')" ]
}

# blue_pixels <png>: pure blue, which only the About box's title and address show.
blue_pixels() {
    convert "$1" -fill black +opaque "#0000FF" -fill white -opaque "#0000FF" \
        -format "%[fx:round(mean*w*h)]" info:
}

# desktop_shown: the compositor has drawn its background.
desktop_shown() {
    shot
    [ "$(pixel "$latest" 5 5)" = "32,64,96" ]
}

echo "--- $compositor without XWayland: the program starts natively"
# The pointer out of the way, in the corner where it shows least.
pointer_to $((SCREEN_WIDTH - 1)) $((SCREEN_HEIGHT - 1))
wait_until "the desktop" desktop_shown
wait_until "the desktop to settle" settled
empty=$(keep empty)
pushd "$folder/start" >/dev/null || exit
env -u DISPLAY "$program" >/dev/null 2>"$errors" &
PROGRAM_PID=$!
_pids+=("$PROGRAM_PID")
popd >/dev/null || exit
wait_until "the main window on the screen" screen_changed_from "$empty"
wait_until "the main window drawn" settled
window=$(changed_area "$empty" "$latest")
read -r ww wh wx wy < <(tr 'x+' '  ' <<<"$window")
echo "RESULT $compositor natively: the main window with its frame covers $window"
# weston leaves the frame to its clients: Qt draws it, knows it, and the
# window keeps its outer size.
[ "${ww}x$wh" = 591x308 ] || fail "the main window with its frame is ${ww}x$wh"

# open_menu: a right-click over the preview panel, four fifths across the
# window and a quarter down; the popup menu must open with its top-left corner
# at the pointer. A left click there first makes the window active, so that its
# title changes no more once the menu is open; the panel takes it as nothing
# else. Sets mx, my, mh: the menu's corner and height.
open_menu() {
    local before menu
    px=$((wx + ww * 4 / 5)) py=$((wy + wh / 4))
    pointer_to "$px" "$py"
    DISPLAY=$SCREEN_DISPLAY xdotool click 1
    latest=
    wait_until "the window to settle" settled
    before=$(keep before-menu)
    DISPLAY=$SCREEN_DISPLAY xdotool click 3
    wait_until "the popup menu" screen_changed_from "$before"
    wait_until "the popup menu drawn" settled
    menu=$(changed_area "$before" "$latest")
    read -r _ mh mx my < <(tr 'x+' '  ' <<<"$menu")
    [ "$mx $my" = "$px $py" ] || fail "the popup menu ($menu) does not start at the pointer ($px,$py)"
}

echo "--- a right-click opens the popup menu with its top-left corner at the pointer"
open_menu

echo "--- Program Hakkında... opens the About box; Enter closes it"
before=$(keep menu)
[ "$(blue_pixels "$before")" = 0 ] || fail "blue on the screen before the About box"
pointer_to $((mx + 20)) $((my + mh - 8))
DISPLAY=$SCREEN_DISPLAY xdotool click 1
about_shown() {
    shot
    (($(blue_pixels "$latest") > 100))
}
about_gone() {
    shot
    [ "$(blue_pixels "$latest")" = 0 ]
}
wait_until "the About box" about_shown
DISPLAY=$SCREEN_DISPLAY xdotool key Return
wait_until "Enter to close the About box" about_gone

echo "--- Çıkış ends the program with exit code 0, nothing on standard error"
open_menu
pointer_to $((mx + 20)) $((my + 8))
DISPLAY=$SCREEN_DISPLAY xdotool click 1
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code after Çıkış is $EXIT_CODE"
[ ! -s "$errors" ] || fail "standard error: $(cat "$errors")"
echo "PASS"
