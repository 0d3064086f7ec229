#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program takes no command-line arguments: started with Qt's own options
# (direction, geometry, window class, style, window system, title), it opens
# exactly as it does without them: the same place and outer size, the same
# window class and title, the same pixels.
source "$(dirname "$0")/lib.sh"
program=$1

folder=$(mktemp -d)
trap '_cleanup; rm -rf "$folder"' EXIT
write_red_blue_strip "$folder/strip.bmp"

start_display 1024x768

# look <id>: what the window shows of itself, beside the state of its frame.
look() {
    echo "geometry $(outer_geometry "$1")"
    xprop -id "$1" WM_CLASS WM_NAME
}

# started [options...]: starts the program in the fixture folder and waits for
# its main window, centred at its outer size; sets id.
started() {
    pushd "$folder" >/dev/null || exit
    start_program "$program" "$@"
    popd >/dev/null || exit
    id=$(wait_for_window Olvirta)
    wait_for_value "outer geometry" "216 230 591 308" outer_geometry "$id"
}

# pixels_differ_from <png>: how many of the window's pixels differ from the picture.
pixels_differ_from() {
    import -window "$id" "$folder/now.png"
    compare -metric AE "$1" "$folder/now.png" null: 2>&1 || true
}

close_window() {
    xdotool windowactivate --sync "$id" key alt+F4
    wait_for_exit "$PROGRAM_PID"
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
}

echo "--- started without arguments"
started
plain=$(look "$id")
import -window "$id" "$folder/plain.png"
close_window

options=(-reverse -geometry 300x200+10+10 -qwindowgeometry 300x200+10+10 -name other
    -style Fusion -platform offscreen -title Other -qwindowtitle Other -stylesheet "$folder/none.qss")
echo "--- started with ${options[*]}"
printf 'QWidget { background: red; }\n' >"$folder/none.qss"
started "${options[@]}"
given=$(look "$id")
[ "$given" = "$plain" ] || fail "the window differs: '$given', without arguments '$plain'"
wait_for_value "pixels that differ from the window started without arguments" 0 \
    pixels_differ_from "$folder/plain.png"
screenshot arguments-given >/dev/null
close_window
echo "PASS"
