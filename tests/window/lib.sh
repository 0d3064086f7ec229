# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Helpers for tests that drive the program in a real X11 window, as a person would.
# Source this file; every helper waits for a condition with a timeout, never for a
# fixed time, so a loaded machine makes the tests slower but not flaky. The display
# itself and finding windows on it come from scripts/display.sh.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/display.sh"

# write_red_blue_strip <file>: a two-cell strip, a red 16 x 16 cell, then a blue
# one; the bottom-left pixel, the glyph buttons' transparent colour, is white.
write_red_blue_strip() {
    convert -size 32x16 xc:red -fill blue -draw "rectangle 16,0 31,15" \
        -fill white -draw "point 0,15" -type truecolor "BMP3:$1"
}

# wait_for_no_window <title>
wait_for_no_window() {
    wait_until "window '$1' to close" _no_window "$1"
}

_no_window() {
    [ -z "$(window_id "$1")" ]
}

outer_origin() {
    outer_geometry "$1" | cut -d' ' -f1,2
}

# popup_menu_at <x> <y>: succeeds when a popup window has its top-left corner there.
popup_menu_at() {
    local id
    for id in $(xdotool search --onlyvisible --class olvirta); do
        if xwininfo -id "$id" | grep -q 'Override Redirect State: yes' &&
            [ "$(client_geometry "$id" | cut -d' ' -f1,2)" = "$1 $2" ]; then
            return 0
        fi
    done
    return 1
}

# start_accessibility_bus: the accessibility bus and its registry on the session
# bus, as a desktop session starts them; sets A11Y_BUS to the bus's address.
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    _pids+=("$!")
    wait_until "the accessibility bus" _name_owned --session org.a11y.Bus
    A11Y_BUS=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')
    /usr/libexec/at-spi2-registryd >/dev/null 2>&1 &
    _pids+=("$!")
    wait_until "the accessibility registry" _name_owned --bus="$A11Y_BUS" org.a11y.atspi.Registry
}

# _name_owned <bus option> <name>: asking whether a name is owned starts
# nothing, unlike calling the name.
_name_owned() {
    dbus-send "$1" --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$2" | grep -q true
}

# wait_for_exit <pid>: waits for a process this shell started to end and sets
# EXIT_CODE to its exit code.
wait_for_exit() {
    local pid=$1
    wait_until "process $pid to end" _process_gone "$pid"
    EXIT_CODE=0
    # shellcheck disable=SC2034 # read by the tests that source this file
    wait "$pid" || EXIT_CODE=$?
}

# screenshot <name>: saves the whole screen as $OLVIRTA_SHOTS/<name>.png; prints the path.
screenshot() {
    local dir=${OLVIRTA_SHOTS:-/tmp}
    mkdir -p "$dir"
    import -window root "$dir/$1.png"
    echo "$dir/$1.png"
}

# pixel <png> <x> <y>: "r,g,b" of a pixel of a screenshot.
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
