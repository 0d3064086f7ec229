# Helpers for tests that drive the program in a real X11 window, as a person would.
# Source this file; every helper waits for a condition with a timeout, never for a
# fixed time, so a loaded machine makes the tests slower but not flaky.

set -euo pipefail

WINDOW_TEST_TIMEOUT=${WINDOW_TEST_TIMEOUT:-30}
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
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fdfile" 2>/dev/null &
    _pids+=($!)
    wait_until "Xvfb to start" test -s "$fdfile"
    export DISPLAY=":$(head -n 1 "$fdfile")"
    rm -f "$fdfile"
    openbox >/dev/null 2>&1 &
    _pids+=($!)
    wait_until "the window manager" _window_manager_ready
}

# Openbox names itself early in its start-up but drops a window mapped before it
# has set up the desktop; the work area is among the last things it publishes.
_window_manager_ready() {
    xprop -root _NET_WORKAREA | grep -q '='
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
    [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '='
}

# wait_for_no_window <title>
wait_for_no_window() {
    wait_until "window '$1' to close" _no_window "$1"
}

_no_window() {
    [ -z "$(window_id "$1")" ]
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

# frame_extents <id>: "left right top bottom" of the frame the window manager drew.
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

# wait_for_exit <pid>: waits for a process this shell started to end and sets
# EXIT_CODE to its exit code.
wait_for_exit() {
    local pid=$1
    wait_until "process $pid to end" _process_gone "$pid"
    EXIT_CODE=0
    wait "$pid" || EXIT_CODE=$?
}

_process_gone() {
    ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]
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
