#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Both windows as a screen reader reads them: the program runs in a real X11
# window with its accessibility bridge on, on a D-Bus session and an AT-SPI bus
# of the test's own, and atspi_tree.py reads the tree back over AT-SPI while
# the window is used with the keyboard and the mouse.

# A session bus of our own, ended with the test.
if [ -z "${OLVIRTA_OWN_SESSION_BUS:-}" ]; then
    OLVIRTA_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../window/lib.sh"
program=$(realpath "$1")
reader=(/usr/bin/python3 "$here/atspi_tree.py")

folder=$(mktemp -d)
trap '_cleanup; rm -rf "$folder"' EXIT
convert -size 48x16 xc:blue -type truecolor "BMP3:$folder/kalem.bmp"
printf 'This is not a bitmap but plain text, long enough for any header.' >"$folder/bozuk.bmp"

start_display 1024x768
start_accessibility_bus # as a desktop session starts it

pushd "$folder" >/dev/null || exit # the program starts in the folder of bitmaps
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 start_program "$program"
popd >/dev/null || exit
main=$(wait_for_window Olvirta)
read -r cx cy _ < <(client_geometry "$main")
xdotool windowactivate --sync "$main"

echo "--- the main window as it starts"
(cd "$folder" && "${reader[@]}" main) || fail "the main window reads wrong"
(cd "$folder" && "${reader[@]}" dump) || fail "the main window cannot be read"

echo "--- kalem.bmp picked with the keyboard, the count raised with the Up key"
xdotool key End # the file list has the focus; kalem.bmp is its last row
xdotool mousemove $((cx + 512)) $((cy + 234)) click 1
xdotool key Up
(cd "$folder" && "${reader[@]}" picked) || fail "the main window reads wrong after the pick"
(cd "$folder" && "${reader[@]}" dump) || fail "the main window cannot be read"

echo "--- the About dialog"
xdotool mousemove $((cx + 385)) $((cy + 110)) click 3
wait_until "the popup menu" popup_menu_at $((cx + 385)) $((cy + 110))
"${reader[@]}" menu >"$folder/menu.out" &
menu_reader=$!
wait_until "the reader to listen" grep -q listening "$folder/menu.out"
xdotool key Up # onto "Program Hakkında..."
wait "$menu_reader" || fail "the popup menu reads wrong"
xdotool key Return
wait_for_window "Olvirta Hakkında..." >/dev/null
"${reader[@]}" about || fail "the About dialog reads wrong"
"${reader[@]}" dump dialog "Olvirta Hakkında..." || fail "the About dialog cannot be read"
xdotool key Return
wait_for_no_window "Olvirta Hakkında..."

echo "--- a failure is spoken with its message"
xdotool mousemove $((cx + 250)) $((cy + 18)) click 1 # bozuk.bmp
"${reader[@]}" alert "Bitmap image is not valid." || fail "the error box reads wrong"
xdotool key Return

echo "--- the program ends normally"
wait_until "the main window to be active again" \
    bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = '$main' ]"
xdotool key alt+F4
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
