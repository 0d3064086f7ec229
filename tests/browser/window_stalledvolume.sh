#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program beside a network share whose server stops answering, in real
# windows: a stallfs mount that looks like an sshfs share (tests/stallfs).
# With the share stalled, the window comes up; choosing the share, or opening
# a folder on it listed before the stall, gives "I/O error 21." and leaves the
# lists alone; picking a file on it gives "Cannot open file ..." and leaves
# the preview and the buttons alone; started inside the stalled share, the window still comes up and
# the About box opens; Alt+F4 ends the program with code 0 while calls to the
# share are still stuck.
#   window_stalledvolume.sh <program> <stallfs>
source "$(dirname "$0")/../stallfs/stallfs.sh"
stallfs_enter_namespace "$0" "$@"
source "$(dirname "$0")/../window/lib.sh"
program=$1
stallfs=$2

fixture=$(cd "$(mktemp -d)" && pwd -P)
# The share answers again before the program is ended: nothing is left waiting.
trap 'stallfs_cleanup; _cleanup; rm -rf "$fixture"' EXIT
mkdir -p "$fixture/pics/deep"
touch "$fixture/pics/local.bmp"
stallfs_mount "$stallfs"
mkdir -p "$STALLFS_BACKING/pics/sub"
# A 2 x 1 24-bit bitmap, for picking from the share.
printf 'BM\x3e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x08\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\0\0' \
    >"$STALLFS_BACKING/pics/a.bmp"

start_display 1024x768

# The windows titled Olvirta: the main window, and the error box beside it.
olvirta_windows() {
    xdotool search --onlyvisible --name '^Olvirta$' 2>/dev/null | sort
}

# expect_error_box <main-id> <shot-name>: waits for the error box (its text,
# "I/O error 21.", is checked by tst_stalledvolume; the screenshot shows it),
# then closes it with Enter.
expect_error_box() {
    local main=$1 box
    wait_until "the error box" _error_box "$main"
    box=$(olvirta_windows | grep -vx "$main" | head -n 1)
    wait_until "the error box to be active" _is_active "$box"
    screenshot "stalled_error_$2" >/dev/null
    xdotool key Return
    wait_until "the error box to close" _no_error_box "$main"
}

_error_box() {
    [ -n "$(olvirta_windows | grep -vx "$1")" ]
}

_no_error_box() {
    ! _error_box "$1"
}

_is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# The client area of the main window's lists as a checksum: the same checksum
# before and after a step means the lists show exactly what they showed.
lists_image() {
    local shot
    shot=$(screenshot stalled_lists)
    convert "$shot" -crop "370x230+$((cx + 15))+$((cy + 10))" +repage -format '%#' info:
}

# Folder rows are 16 pixels high inside a 2-pixel frame from (15, 10).
folder_row_y() {
    echo $((cy + 10 + 2 + 16 * $1 + 8))
}

end_with_alt_f4() {
    xdotool windowactivate --sync "$1"
    xdotool key alt+F4
    wait_for_exit "$PROGRAM_PID"
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
}

echo "--- started beside the stalled share, the window comes up"
stallfs_stall
cd "$fixture/pics" || exit
start_program "$program"
id=$(wait_for_window Olvirta)
read -r cx cy _ _ < <(client_geometry "$id")
screenshot stalled_start >/dev/null

echo "--- choosing the share (the last entry, from the keyboard) fails as a drive not ready"
xdotool windowactivate --sync "$id"
xdotool key Tab Tab # file list -> folder list -> drive box
before=$(lists_image)
xdotool key End
expect_error_box "$id" choose
[ "$(lists_image)" = "$before" ] || fail "the lists changed"

echo "--- a folder on the share listed before the stall fails the same way"
stallfs_release
stallfs_wait_unstuck "$PROGRAM_PID"
xdotool key Home End # away to the first volume, then into the share
share_row=$(tr -cd / <<<"$STALLFS_MOUNT" | wc -c) # the mount point's row: one per part
# highlighted_row <row> <other-row>: the first is highlighted, the second not.
highlighted_row() {
    local shot
    shot=$(screenshot stalled_rows)
    [ "$(pixel "$shot" $((cx + 165)) "$(folder_row_y "$1")")" != \
        "$(pixel "$shot" $((cx + 165)) "$(folder_row_y "$2")")" ] &&
        [ "$(pixel "$shot" $((cx + 165)) "$(folder_row_y "$2")")" = \
            "$(pixel "$shot" $((cx + 165)) "$(folder_row_y 0)")" ]
}
wait_until "the share's mount point to be shown" highlighted_row "$share_row" $((share_row + 1))
xdotool mousemove $((cx + 15 + 60)) "$(folder_row_y $((share_row + 1)))" click --repeat 2 --delay 60 1
wait_until "the share's pics folder to be open" highlighted_row $((share_row + 1)) "$share_row"
stallfs_stall
before=$(lists_image)
xdotool mousemove $((cx + 15 + 60)) "$(folder_row_y $((share_row + 2)))" click --repeat 2 --delay 60 1
expect_error_box "$id" open
xdotool mousemove $((cx + 300)) $((cy + 290)) # off the lists
after=$(lists_image)
# The double click moved the highlight onto the row it opened; nothing else changed.
xdotool mousemove $((cx + 15 + 60)) "$(folder_row_y $((share_row + 1)))" click 1
[ "$(lists_image)" = "$before" ] || fail "the lists changed ($after)"

echo "--- picking a file on the stalled share fails as a file that cannot be opened"
# The preview and the glyph buttons, as a checksum.
targets_image() {
    local shot
    shot=$(screenshot stalled_targets)
    convert "$shot" -crop "170x180+$((cx + 390))+$((cy + 10))" +repage -format '%#' info:
}
before=$(targets_image)
xdotool mousemove $((cx + 210)) $((cy + 18)) click 1 # a.bmp, the file list's first row
expect_error_box "$id" pick
[ "$(targets_image)" = "$before" ] || fail "the preview or the buttons changed"

echo "--- Alt+F4 ends the program while calls to the share are stuck"
end_with_alt_f4 "$id"

echo "--- started inside the stalled share, the window comes up and the About box opens"
stallfs_release
cd "$STALLFS_MOUNT/pics" || exit
stallfs_stall
start_program "$program"
cd "$fixture" || exit
id=$(wait_for_window Olvirta)
read -r cx cy _ _ < <(client_geometry "$id")
xdotool mousemove $((cx + 385)) $((cy + 110)) click 3
wait_until "the popup menu" popup_menu_at $((cx + 385)) $((cy + 110))
xdotool key Up Return
about=$(wait_for_window "Olvirta Hakkında...")
screenshot stalled_about >/dev/null
wait_until "the About box to be active" _is_active "$about"
xdotool key Return
wait_for_no_window "Olvirta Hakkında..."
end_with_alt_f4 "$id"
echo "PASS"
