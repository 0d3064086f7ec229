# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Helpers that start a private X display and find the program's windows on it,
# for ./run on a machine without a display and for the real-window tests.
# Source this file; every helper waits for a condition with a timeout, never for
# a fixed time, so a loaded machine makes them slower but not flaky. Processes
# started here are ended when the sourcing shell exits.

WINDOW_TEST_TIMEOUT=${WINDOW_TEST_TIMEOUT:-30}
# "no" where the window manager reports no frames (_NET_FRAME_EXTENTS).
DESKTOP_FRAMES=${DESKTOP_FRAMES:-yes}
_display_deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
_pids=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

_cleanup() {
    local pid
    for pid in "${_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap _cleanup EXIT

# wait_until <description> <command...>: runs the command until it succeeds.
wait_until() {
    local what=$1
    shift
    local deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
    until "$@" >/dev/null 2>&1; do
        if ((SECONDS >= deadline)); then
            fail "timed out waiting for: $what"
        fi
        sleep 0.05
    done
}

# start_display [WIDTHxHEIGHT]: a private Xvfb with the openbox window manager.
start_display() {
    local size=${1:-1024x768}
    until _start_xvfb "$size" && _start_window_manager; do
        ((SECONDS < _display_deadline)) || fail "no X display with a window manager"
    done
}

# _start_window_manager: starts openbox on $DISPLAY and waits until it manages
# windows. openbox now and then fails to open a display that has only just
# come up; it is then started again.
_start_window_manager() {
    local pid
    for _ in 1 2 3 4 5; do
        openbox >/dev/null 2>&1 &
        pid=$!
        _pids+=("$pid")
        # openbox announces itself before it manages windows; a window mapped in
        # between stays unmapped. _OB_THEME and the work area come last.
        while ! _window_manager_ready; do
            if _process_gone "$pid"; then
                break
            fi
            if ((SECONDS >= _display_deadline)); then
                return 1
            fi
            sleep 0.05
        done
        _window_manager_ready && return 0
        sleep 0.2
    done
    return 1
}

# X servers of other sessions on this machine may hold a display's abstract
# socket without a lock file in our /tmp; clients would reach their server,
# not ours. So a display counts as free only when neither exists.
_display_is_free() {
    [ ! -e "/tmp/.X$1-lock" ] && ! grep -qE "@/tmp/.X11-unix/X$1\$" /proc/net/unix
}

# _start_xvfb <size>: starts Xvfb on a free display between 20 and 90 and sets
# _display_number; fails when the chosen one was taken meanwhile.
_start_xvfb() {
    local number fdfile pid
    for number in $(shuf -i 20-90); do
        _display_is_free "$number" && break
    done
    fdfile=$(mktemp)
    Xvfb ":$number" -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    pid=$!
    _pids+=("$pid")
    until [ -s "$fdfile" ]; do
        if _process_gone "$pid"; then
            rm -f "$fdfile"
            return 1
        fi
        sleep 0.05
    done
    rm -f "$fdfile"
    _display_number=$number
    export DISPLAY=":$number"
}

_window_manager_ready() {
    xprop -root _OB_THEME 2>/dev/null | grep -q '=' &&
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='
}

# start_program <program> [args...]: starts it in the background; sets PROGRAM_PID.
start_program() {
    "$@" >/dev/null 2>&1 &
    PROGRAM_PID=$!
    _pids+=("$PROGRAM_PID")
}

# window_id <title>: the id of the visible window with exactly this title.
window_id() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# wait_for_value <description> <expected> <command...>: runs the command until it
# prints the expected text; on a timeout reports what it printed last.
wait_for_value() {
    local what=$1 expected=$2
    shift 2
    local deadline=$((SECONDS + WINDOW_TEST_TIMEOUT)) actual
    while actual=$("$@" 2>/dev/null); [ "$actual" != "$expected" ]; do
        if ((SECONDS >= deadline)); then
            fail "$what is '$actual', expected '$expected'"
        fi
        sleep 0.05
    done
}

# wait_for_window <title>: waits until it is mapped and decorated; prints its id.
wait_for_window() {
    local title=$1
    wait_until "window '$title'" _window_ready "$title"
    window_id "$title"
}

_window_ready() {
    local id
    id=$(window_id "$1")
    [ -n "$id" ] && _managed "$id"
}

# _managed <id>: the window manager has taken the window (WM_STATE) and, where
# it reports frames, framed it.
_managed() {
    [[ $(xprop -id "$1" WM_STATE 2>/dev/null) == *"window state:"* ]] || return 1
    [ "$DESKTOP_FRAMES" = no ] || [[ $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]
}

# client_geometry <id>: "x y width height" of the client area in screen pixels.
client_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# outer_geometry <id>: "x y width height" of the window with its frame.
outer_geometry() {
    local x y w h l r t b
    read -r x y w h < <(client_geometry "$1")
    read -r l r t b < <(frame_extents "$1")
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# frame_extents <id>: "left right top bottom" of the frame the window manager
# reports; "0 0 0 0" where it reports none.
frame_extents() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep '=' | sed 's/.*= //; s/,//g') || true
    echo "${extents:-0 0 0 0}"
}

# _process_gone <pid>: it has ended, or is a zombie its parent has not reaped.
_process_gone() {
    ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]
}
