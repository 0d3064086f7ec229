# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The desktops people use, for the real-window tests: X11 window managers on
# Xvfb, and Wayland compositors that run XWayland, nested in Xvfb so that
# screenshots and input reach them as they reach a person's screen. Source this
# file (it sources display.sh); a desktop that cannot start on this machine ends
# the test with exit code 77, skipped, and says why.
#
# After start_x11_desktop or start_wayland_desktop:
#   DISPLAY         the X server the program runs on (XWayland's, when nested)
#   SCREEN_DISPLAY  the X server that shows the screen and takes the input
#   SCREEN_WIDTH, SCREEN_HEIGHT
#                   its size in screen pixels
#   SCREEN_SCALE    screen pixels per X11 pixel (the compositor's scale)
#   SCREEN_ORIGIN_X, SCREEN_ORIGIN_Y
#                   where the X11 root's top-left corner shows on the screen
#   DESKTOP_FRAMES  yes when the window manager reports frames (_NET_FRAME_EXTENTS)
#   DESKTOP_PLACES  yes when it puts windows where the program places them

declare -F start_display >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

SCREEN_SCALE=1
SCREEN_ORIGIN_X=0
SCREEN_ORIGIN_Y=0
DESKTOP_PLACES=yes

skip() {
    echo "SKIP: $*"
    exit 77
}

# enter_private_namespace <script> [args...]: runs the script again in a mount and
# network namespace of its own, with its own /tmp. Compositors number their
# XWayland displays from :0 by the lock files in /tmp and the abstract sockets of
# the network namespace; in a namespace of its own a test can neither take nor
# be handed another session's display. Returns at once inside the namespace.
#
# What the test reaches in the machine's /tmp stays where it is in the new
# one: the folders there that hold the working folder, the script, the paths
# among its arguments and the screenshots' folder (a checkout or a build under
# /tmp) are mounted again at their places.
enter_private_namespace() {
    if [ -n "${OLVIRTA_PRIVATE_NAMESPACE:-}" ]; then
        return 0
    fi
    unshare --mount --net true 2>/dev/null ||
        skip "no private mount and network namespace can be made here (unshare)"
    local kept=() path entry
    for path in "$PWD" "$@" "${OLVIRTA_SHOTS:-}"; do
        [ -e "$path" ] || continue
        path=$(realpath -- "$path")
        [[ $path == /tmp/?* ]] || continue
        entry=${path#/tmp/}
        kept+=("${entry%%/*}")
    done
    export OLVIRTA_PRIVATE_NAMESPACE=1
    # Descriptor 3 keeps the machine's /tmp reachable once the new one hides it
    # (mount must not resolve the path through it: that would name the new one).
    exec unshare --mount --net --propagation private -- bash -c '
        exec 3</tmp && mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
        for entry; do
            [ "$entry" != -- ] || break
            shift
            [ ! -e "/tmp/$entry" ] || continue # named twice
            if [ -d "/proc/self/fd/3/$entry" ]; then mkdir "/tmp/$entry"; else touch "/tmp/$entry"; fi
            mount --no-canonicalize --bind "/proc/self/fd/3/$entry" "/tmp/$entry" || exit 1
        done
        shift
        exec bash "$@" 3<&-' bash "${kept[@]}" -- "$@"
}

# _start_screen <WIDTHxHEIGHT> <what for>: a fresh runtime folder and the Xvfb
# the desktop runs on, tried until the display deadline; sets SCREEN_DISPLAY,
# SCREEN_WIDTH and SCREEN_HEIGHT.
_start_screen() {
    _private_runtime_dir
    until _start_xvfb "$1"; do
        ((SECONDS < _display_deadline)) || skip "no Xvfb $2"
    done
    SCREEN_DISPLAY=$DISPLAY
    SCREEN_WIDTH=${1%x*}
    SCREEN_HEIGHT=${1#*x}
}

# _private_runtime_dir: a fresh XDG_RUNTIME_DIR, as a session has one.
_private_runtime_dir() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
}

# start_x11_desktop <window manager> [WIDTHxHEIGHT]: a private Xvfb with one of
# openbox, kwin_x11, xfwm4, mutter or metacity, ready to manage windows.
start_x11_desktop() {
    local manager=$1 size=${2:-1024x768} command
    case $manager in
    openbox)
        start_display "$size"
        SCREEN_DISPLAY=$DISPLAY SCREEN_WIDTH=${size%x*} SCREEN_HEIGHT=${size#*x}
        return
        ;;
    kwin_x11) command=(kwin_x11 --replace) ;;
    xfwm4) command=(xfwm4 --replace) ;;
    mutter) command=(mutter --x11 --replace) ;;
    metacity) command=(metacity --replace) ;;
    *) fail "unknown window manager $manager" ;;
    esac
    command -v "${command[0]}" >/dev/null || skip "$manager is not installed"
    _start_screen "$size" "for $manager"
    # Shown before the window manager starts, which takes the windows it finds.
    _start_probe
    local log
    log=$(mktemp)
    "${command[@]}" >"$log" 2>&1 &
    _pids+=("$!")
    _wait_for_management ||
        skip "$manager does not manage windows on Xvfb: $(tail -n 3 "$log" | tr '\n' ' ')"
}

# start_wayland_desktop <compositor> <scale>: weston, kwin_wayland or mutter with XWayland,
# nested in Xvfb, at scale 1 or 2. The X11 screen is 1024 x 768 at scale 1 and
# 800 x 600 at scale 2 (1600 x 1200 screen pixels), the smallest screen the
# window is meant for.
start_wayland_desktop() {
    local compositor=$1 scale=$2
    command -v Xwayland >/dev/null || skip "Xwayland is not installed"
    _start_compositor "$compositor" "$scale" --xwayland
    local limit=$((SECONDS + WINDOW_TEST_TIMEOUT))
    until [ -s "$_compositor_display" ]; do
        ((SECONDS < limit)) || skip "$compositor did not start XWayland: $(_compositor_said)"
        sleep 0.1
        if [ "$compositor" = weston ]; then
            # weston names its XWayland display in its log.
            sed -n 's/.*listening on display \(:[0-9]*\).*/\1/p' "$_compositor_log" |
                head -n 1 >"$_compositor_display"
        fi
    done
    export XDG_SESSION_TYPE=wayland
    export DISPLAY
    DISPLAY=$(cat "$_compositor_display")
    # mutter's XWayland asks for the key it wrote.
    if [ -s "$_compositor_display.auth" ]; then
        export XAUTHORITY
        XAUTHORITY=$(cat "$_compositor_display.auth")
    fi
    _wait_for_management || skip "$compositor does not manage X11 windows: $(_compositor_said)"
}

# start_wayland_native <compositor>: weston or kwin_wayland without XWayland,
# nested in Xvfb at scale 1, for programs run with DISPLAY unset. DISPLAY stays
# the screen's, for screenshots and input.
start_wayland_native() {
    _start_compositor "$1" 1
    local limit=$((SECONDS + WINDOW_TEST_TIMEOUT))
    until [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; do
        ((SECONDS < limit)) || skip "$1 did not start: $(_compositor_said)"
        sleep 0.1
    done
    export XDG_SESSION_TYPE=wayland
}

# _start_compositor <compositor> <scale> [--xwayland]: starts it in a new Xvfb
# of its output's size; sets SCREEN_*, WAYLAND_DISPLAY, _compositor_log, and
# _compositor_display, a file that will hold the XWayland display's name. On a
# loaded machine a compositor now and then gives up while it sets up its
# output; it is then started again.
_start_compositor() {
    local compositor=$1 scale=$2 xwayland=${3:-} width=1024 height=768
    if [ "$scale" != 1 ]; then
        width=800 height=600
    fi
    command -v "$compositor" >/dev/null || skip "$compositor is not installed"
    _start_screen "$((width * scale))x$((height * scale))" "to nest $compositor in"
    SCREEN_SCALE=$scale
    _compositor_log=$(mktemp)
    _compositor_display=$(mktemp)
    export WAYLAND_DISPLAY=olvirta-wayland
    for _ in 1 2 3; do
        _launch_compositor "$compositor" "$scale" "$width" "$height" $xwayland
        _wait_for_output && return 0
    done
    skip "$compositor shows no output: $(_compositor_said)"
}

# _launch_compositor <compositor> <scale> <width> <height> [--xwayland]: sets
# _compositor_pid.
_launch_compositor() {
    local compositor=$1 scale=$2 width=$3 height=$4 xwayland=${5:-} xwayland_off=
    if [ -z "$xwayland" ]; then
        xwayland_off=--no-x11
    fi
    case $compositor in
    weston)
        # No panel, so that nothing on the screen changes by itself (its clock).
        local config
        config=$(mktemp --suffix=.ini)
        printf '[shell]\npanel-position=none\nbackground-color=0xff204060\n' >"$config"
        weston --backend=x11-backend.so --config="$config" $xwayland \
            --socket="$WAYLAND_DISPLAY" --width="$width" --height="$height" --scale="$scale" \
            --idle-time=0 >"$_compositor_log" 2>&1 &
        # weston's X11 window manager places windows itself, moves none on
        # request and reports no frame.
        DESKTOP_FRAMES=no
        # shellcheck disable=SC2034 # read by the tests that source this file
        DESKTOP_PLACES=no
        _pointer_by_steps=yes
        ;;
    kwin_wayland)
        # The installed binary carries a file capability that some sandboxes
        # refuse to execute; a copy has none. KWin accepts only its own name.
        local copy tell
        copy=$(mktemp -d)/kwin_wayland
        cp "$(command -v kwin_wayland)" "$copy"
        # KWin runs this once XWayland is up, with DISPLAY set to it.
        tell=$(mktemp)
        printf '#!/bin/sh\necho "$DISPLAY" >"%s"\n' "$_compositor_display" >"$tell"
        chmod +x "$tell"
        KWIN_COMPOSE=Q "$copy" --x11-display "$DISPLAY" $xwayland --socket "$WAYLAND_DISPLAY" \
            --width "$width" --height "$height" --scale "$scale" \
            --no-lockscreen --no-global-shortcuts --no-kactivities "$tell" \
            >"$_compositor_log" 2>&1 &
        ;;
    mutter)
        # GNOME's compositor, nested: its output is a window on the screen of
        # the size and scale given. It runs a command once XWayland is up, with
        # DISPLAY and XAUTHORITY set to it; the command stays while mutter runs.
        local tell
        tell=$(mktemp)
        printf '#!/bin/sh\necho "$XAUTHORITY" >"%s.auth"\necho "$DISPLAY" >"%s"\n' \
            "$_compositor_display" "$_compositor_display" >"$tell"
        printf 'while kill -0 "$PPID" 2>/dev/null; do sleep 1; done\n' >>"$tell"
        chmod +x "$tell"
        MUTTER_DEBUG_DUMMY_MODE_SPECS="${width}x$height" MUTTER_DEBUG_DUMMY_MONITOR_SCALES="$scale" \
            mutter --nested --wayland --wayland-display="$WAYLAND_DISPLAY" $xwayland_off -- "$tell" \
            >"$_compositor_log" 2>&1 &
        ;;
    *) fail "unknown compositor $compositor" ;;
    esac
    _compositor_pid=$!
    _pids+=("$_compositor_pid")
}

# _wait_for_output: waits for the compositor's output window on the screen and
# takes its place as SCREEN_ORIGIN_*; fails if the compositor ends first.
_wait_for_output() {
    local limit=$((SECONDS + WINDOW_TEST_TIMEOUT))
    until _output_window_place; do
        if _process_gone "$_compositor_pid" || ((SECONDS >= limit)); then
            kill "$_compositor_pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.1
    done
}

# _compositor_said: its complaints, or else its last words.
_compositor_said() {
    { grep -iE 'fatal|error|fail' "$_compositor_log" || tail -n 3 "$_compositor_log"; } |
        tail -n 4 | tr '\n' ' '
}

# _output_window_place: sets SCREEN_ORIGIN_* from the first window shown on
# the screen; fails while there is none.
_output_window_place() {
    local id
    for id in $(DISPLAY=$SCREEN_DISPLAY xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        if [[ $(DISPLAY=$SCREEN_DISPLAY xwininfo -id "$id") == *IsViewable* ]]; then
            read -r SCREEN_ORIGIN_X SCREEN_ORIGIN_Y _ < <(DISPLAY=$SCREEN_DISPLAY client_geometry "$id")
            return 0
        fi
    done
    return 1
}

# _start_probe: shows a small window for the window manager to take.
_start_probe() {
    xmessage -name olvirta-probe -title olvirta-probe probe >/dev/null 2>&1 &
    _probe=$!
    _pids+=("$_probe")
}

# _wait_for_management: waits until the window manager has taken the probe
# window (WM_STATE, and a frame where frames are reported), then closes it. A
# window mapped while a window manager is still starting may never be taken,
# so a probe not taken in a few seconds is shown anew.
_wait_for_management() {
    local id deadline=$((SECONDS + WINDOW_TEST_TIMEOUT)) retry
    [ -n "${_probe:-}" ] || _start_probe
    retry=$((SECONDS + 5))
    until id=$(window_id olvirta-probe) && [ -n "$id" ] && _managed "$id"; do
        ((SECONDS < deadline)) || return 1
        if _process_gone "$_probe" || ((SECONDS >= retry)); then
            kill "$_probe" 2>/dev/null || true
            wait "$_probe" 2>/dev/null || true
            _start_probe
            retry=$((SECONDS + 5))
        fi
        sleep 0.1
    done
    kill "$_probe" 2>/dev/null || true
    wait "$_probe" 2>/dev/null || true
    _probe=
    wait_until "the probe window to close" _no_probe
}

_no_probe() {
    [ -z "$(window_id olvirta-probe)" ]
}

# on_screen <x> <y>: the screen point where a point of the X11 screen shows.
on_screen() {
    echo "$((SCREEN_ORIGIN_X + $1 * SCREEN_SCALE)) $((SCREEN_ORIGIN_Y + $2 * SCREEN_SCALE))"
}

# pointer_to <sx> <sy>: moves the screen's pointer to a point of the screen,
# and the compositor's cursor with it.
pointer_to() {
    if [ "${_pointer_by_steps:-}" = yes ]; then
        # A nested weston takes the pointer's place only when the pointer
        # enters its output window, and that window covers the whole screen:
        # otherwise it takes each motion as a step from the last one, so its
        # cursor can stand some way off the screen's pointer and keeps that
        # distance. Pushed into two opposite corners, where weston stops it at
        # the edge of its output, the cursor stands where the screen's pointer
        # does, and every step from there is the same on both.
        DISPLAY=$SCREEN_DISPLAY xdotool mousemove "$((SCREEN_WIDTH - 1))" "$((SCREEN_HEIGHT - 1))" \
            mousemove 0 0
    fi
    DISPLAY=$SCREEN_DISPLAY xdotool mousemove "$1" "$2"
}

# click_at <x> <y> [button]: moves the screen's pointer over a point of the X11
# screen and clicks, as a person's mouse does. The click waits until the X
# server has seen the pointer arrive: a compositor may pass a click on before
# the motion that came first.
click_at() {
    local sx sy deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
    read -r sx sy < <(on_screen "$1" "$2")
    pointer_to "$sx" "$sy"
    # Should the X server not see the pointer arrive, it is moved there again.
    until _pointer_arrives_at "$1" "$2" 3; do
        ((SECONDS < deadline)) || fail "timed out waiting for: the pointer at $1,$2"
        pointer_to "$sx" "$sy"
    done
    DISPLAY=$SCREEN_DISPLAY xdotool click "${3:-1}"
}

# _pointer_arrives_at <x> <y> <seconds>: whether the pointer gets there in time.
_pointer_arrives_at() {
    local until=$((SECONDS + $3))
    until _pointer_at "$1" "$2"; do
        ((SECONDS < until)) || return 1
        sleep 0.05
    done
}

_pointer_at() {
    [[ $(xdotool getmouselocation) == "x:$1 y:$2 "* ]]
}

# press <key>...: keys typed on the screen's keyboard.
press() {
    DISPLAY=$SCREEN_DISPLAY xdotool key "$@"
}

# screen_shot <name>: the whole screen as $OLVIRTA_SHOTS/<name>.png; prints the path.
screen_shot() {
    local dir=${OLVIRTA_SHOTS:-/tmp}
    mkdir -p "$dir"
    DISPLAY=$SCREEN_DISPLAY import -window root "$dir/$1.png"
    echo "$dir/$1.png"
}
