#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on one of the desktops people use, started and stopped here: an
# X11 window manager on Xvfb (kwin_x11, xfwm4, mutter, openbox), or a Wayland compositor
# that runs the program through XWayland (weston, kwin_wayland, mutter_wayland)
# at scale 1 or 2.
# One start of the desktop runs the scenarios: the main window's outer size and
# place, no scroll bars, the caption whole, a 16 x 16 glyph cell on 16 x 16
# pixels of the window, the popup menu at the pointer and both its commands,
# the About box's place and Enter, what the title bars offer (no icon on the
# About box, which takes the main window along when it is minimised), exit
# code 0, and nothing on standard error.
# Lines starting with RESULT say what was seen.
# Usage: window_desktop.sh <program> <desktop> [scale]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/desktops.sh"
enter_private_namespace "$0" "$@"

program=$1
desktop=$2
scale=${3:-1}
# KWin frames a window some time after it is mapped, so whether the program
# meets the frame before or after depends on the start: twenty starts on KWin
# through XWayland, as Plasma runs X11 programs.
starts=1
[[ $desktop == kwin_wayland && $scale == 1 ]] && starts=20

folder=$(mktemp -d)
trap '_cleanup; rm -rf "$folder"' EXIT
errors=$folder/stderr
: >"$errors"
mkdir "$folder/pictures"
write_red_blue_strip "$folder/pictures/strip.bmp"

# A failure keeps a picture of the screen for whoever looks into it.
fail() {
    echo "FAIL: $* (screen: $(screen_shot "desktop-$desktop-$scale-failed" 2>/dev/null))" >&2
    exit 1
}

case $desktop in
weston | kwin_wayland) start_wayland_desktop "$desktop" "$scale" ;;
# GNOME on Wayland: mutter as the compositor, the program through its XWayland.
mutter_wayland) start_wayland_desktop mutter "$scale" ;;
# The smallest screen the window is meant for, and a common one.
xfwm4 | mutter) start_x11_desktop "$desktop" 800x600 ;;
*) start_x11_desktop "$desktop" 1024x768 ;;
esac
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')
where="$desktop at scale $scale, X11 screen ${screen_w}x$screen_h"
echo "--- $where"

# centred <width> <height>: the outer top-left corner that centres a window.
centred() {
    local x=$(((screen_w - $1) / 2)) y=$(((screen_h - $2) / 2))
    echo "$((x < 0 ? 0 : x)) $((y < 0 ? 0 : y))"
}

launch() {
    pushd "$folder/pictures" >/dev/null || exit
    "$program" >/dev/null 2>>"$errors" &
    PROGRAM_PID=$!
    _pids+=("$PROGRAM_PID")
    popd >/dev/null || exit
}

# main_window_placed: starts the program and waits for its main window at its
# outer size, centred where the window manager lets the program place it;
# sets main, cx, cy, cw, ch.
main_window_placed() {
    launch
    main=$(wait_for_window Olvirta)
    if [ "$DESKTOP_PLACES" = yes ]; then
        wait_for_value "the main window's outer geometry" "$(centred 591 308) 591 308" \
            outer_geometry "$main"
    else
        wait_for_value "the main window's outer size" "591 308" outer_size "$main"
    fi
    read -r cx cy cw ch < <(client_geometry "$main")
}

client_size() {
    client_geometry "$1" | cut -d' ' -f3,4
}

outer_size() {
    outer_geometry "$1" | cut -d' ' -f3,4
}

# exit_by_menu: Çıkış from the popup menu, opened at the pointer; exit code 0.
exit_by_menu() {
    open_menu_at 470 60 # on the preview image
    choose first
    wait_for_exit "$PROGRAM_PID"
    [ "$EXIT_CODE" = 0 ] || fail "exit code after Çıkış is $EXIT_CODE ($where)"
}

# open_menu_at <x> <y>: right-click at a point of the main window's client area;
# the popup menu opens with its top-left corner at the pointer. Sets menu_x,
# menu_y.
open_menu_at() {
    menu_x=$((cx + $1)) menu_y=$((cy + $2))
    click_at "$menu_x" "$menu_y" 3
    if [ "$DESKTOP_PLACES" = no ]; then
        # Weston places X windows without telling the X server where, and at a
        # click XWayland at times works the pointer out from a window's old
        # place: the press and release then reach the program some way off,
        # and the X server's pointer stays there. The menu's place is the
        # program's answer to the pointer as the X server gives it. Where that
        # place lies off every window, on the root, no click reached the
        # program; the pointer is brought back and the click given again.
        local x y
        for _ in 1 2 3; do
            read -r x y < <(pointer_place)
            [ "$(pointer_window)" = "$(root_window)" ] || break
            echo "NOTE $where: the right-click at $menu_x,$menu_y reached the root window at $x,$y"
            click_at "$menu_x" "$menu_y" 3
        done
        if [ "$x $y" != "$menu_x $menu_y" ]; then
            echo "NOTE $where: the right-click at $menu_x,$menu_y reached the X server at $x,$y"
            menu_x=$x menu_y=$y
        fi
    fi
    wait_until "the popup menu at the pointer" popup_menu_at "$menu_x" "$menu_y"
}

# pointer_place: "x y" of the X server's pointer; pointer_window: the window
# the X server has it in; root_window: the root's id, in the same form.
pointer_place() {
    xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | paste -sd' '
}
pointer_window() {
    xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}
root_window() {
    printf '%d\n' "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
}

# choose first|last: clicks the menu's first item (Çıkış) or its last one
# (Program Hakkında...), a few pixels inside its edge. The mouse, not the
# keyboard: a compositor hands keys to XWayland only while one of its windows
# has the compositor's focus.
choose() {
    local id menu_h=0
    for id in $(xdotool search --onlyvisible --class olvirta); do
        if [ "$(client_geometry "$id" | cut -d' ' -f1,2)" = "$menu_x $menu_y" ]; then
            menu_h=$(client_geometry "$id" | cut -d' ' -f4)
        fi
    done
    ((menu_h > 0)) || fail "no popup menu to choose from"
    if [ "$1" = first ]; then
        click_at $((menu_x + 20)) $((menu_y + 8))
    else
        click_at $((menu_x + 20)) $((menu_y + menu_h - 8))
    fi
}

echo "--- the main window: 591 x 308 with its frame, centred, $starts start(s)"
for ((start = 1; start < starts; start++)); do
    main_window_placed
    exit_by_menu
done
main_window_placed
read -r ox oy ow oh < <(outer_geometry "$main")
echo "RESULT $where: main window at $ox,$oy, outer ${ow}x$oh, frame $(frame_extents "$main")" \
    "(left right top bottom), $starts start(s) alike"

# red_patch <png> <x> <y> <width> <height>: "<count> <bounding box>" of the pure
# red pixels in a rectangle of a picture.
red_patch() {
    convert "$1" -crop "$4x$5+$2+$3" +repage \
        -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -format "%[fx:round(mean*w*h)] %@\n" info:
}

# blended_count <png> <x> <y> <width> <height>: pixels between red and what
# lies around it, as a scaling filter blends them at the edges: more red than
# anything else, but not pure red.
blended_count() {
    convert "$1" -crop "$4x$5+$2+$3" +repage \
        -fx "r > 0.3 && r > g + 0.2 && r > b + 0.2 && !(r == 1 && g == 0 && b == 0)" \
        -format "%[fx:round(mean*w*h)]\n" info:
}

# window_shot <name>: the main window's own pixels, as the program drew them.
window_shot() {
    local path=${OLVIRTA_SHOTS:-/tmp}/$1.png
    mkdir -p "$(dirname "$path")"
    import -window "$main" "$path"
    echo "$path"
}

# The preview Image1 lies at (400, 20) in the client area; the rectangle
# starts one pixel before it so that its corner shows the panel.
preview_in_window() {
    red_patch "$(window_shot "desktop-$desktop-$scale-window")" 399 19 40 40
}
preview_on_screen() {
    local sx sy
    read -r sx sy < <(on_screen $((cx + 399)) $((cy + 19)))
    red_patch "$(screen_shot "desktop-$desktop-$scale")" "$sx" "$sy" \
        $((40 * SCREEN_SCALE)) $((40 * SCREEN_SCALE))
}

red_on_screen() {
    [ "$(preview_on_screen | cut -d' ' -f1)" != 0 ]
}

echo "--- a picked 16 x 16 cell covers 16 x 16 pixels"
click_at $((cx + 580)) $((cy + 200)) # empty: activates the window, the file list has the focus
press Down
wait_for_value "the red cell in the preview" "255 16x16+1+1" preview_in_window
if [ "$SCREEN_SCALE" = 1 ]; then
    wait_for_value "the red cell on the screen" "255 16x16+1+1" preview_on_screen
else
    # The program cannot stop a compositor from scaling an X11 window's pixels:
    # record what this one does.
    wait_until "the red cell on the screen" red_on_screen
    read -r sx sy < <(on_screen $((cx + 399)) $((cy + 19)))
    shot=$(screen_shot "desktop-$desktop-$scale")
    read -r pure box < <(red_patch "$shot" "$sx" "$sy" 80 80)
    blended=$(blended_count "$shot" "$sx" "$sy" 80 80)
    echo "RESULT $where: the 16 x 16 cell shows on ${box%%+*} screen pixels," \
        "$pure pure red, $blended blended at the edges"
fi
# SpeedButton1 lies at (15, 25) in GroupBox1 at (390, 117).
read -r count box < <(red_patch "$(window_shot "desktop-$desktop-$scale-window")" 405 142 35 35)
[ "$count $box" = "255 16x16+10+10" ] || fail "SpeedButton1 shows $count red pixels in $box"

echo "--- no scroll bars, and the caption \"Glyphs Sayısı :\" whole"
window=$(window_shot "desktop-$desktop-$scale-window")
face=$(pixel "$window" 580 200)
# A scroll bar would run along the right or the bottom edge of the client area.
[ "$(pixel "$window" $((cw - 3)) 150)" = "$face" ] || fail "a vertical scroll bar shows ($where)"
[ "$(pixel "$window" 300 $((ch - 3)))" = "$face" ] || fail "a horizontal scroll bar shows ($where)"
# The label's dark pixels, between its left edge (412) and the number box
# (504): they must stay inside, and end in the two dots of the colon.
read -r caption_w caption_x runs < <(
    convert "$window" -crop 104x24+400+222 +repage -colorspace gray -threshold 50% txt:- |
        awk -F'[,: ]+' '/^[0-9]/ && /black|gray\(0\)/ { dark[$1, $2] = 1; if ($1 > right) right = $1;
                 if (left == "" || $1 < left) left = $1 }
             END { runs = 0; for (y = 0; y < 24; y++) { on = (dark[right, y] || dark[right - 1, y]);
                   if (on && !was) runs++; was = on }
                   print right - left + 1, left + 400, runs }')
((caption_x >= 412 && caption_x + caption_w <= 504)) ||
    fail "the caption spans $caption_x..$((caption_x + caption_w - 1)) ($where)"
[ "$runs" = 2 ] || fail "the caption does not end in a colon ($runs dark runs; $where)"
((caption_w >= 80)) || fail "the caption is $caption_w pixels wide, cut short ($where)"

echo "--- the popup menu at the pointer; Program Hakkında... opens the About box"
about_title="Olvirta Hakkında..."
open_about() {
    open_menu_at 385 110
    choose last
    about=$(wait_for_window "$about_title")
}
about_at() {
    [ "$(client_geometry "$about" | cut -d' ' -f1,2)" = "$1 $2" ]
}
# close_about: Enter closes the About box. A click on the main window's empty
# part makes it active again before anything else: weston leaves the
# activation nowhere when a window closes, and the next click would be the
# one that activates. On a loaded machine openbox now and then lets such a
# click pass without activating the window; it is then given again.
close_about() {
    press Return
    wait_for_no_window "$about_title"
    local click deadline
    for click in 1 2 3; do
        click_at $((cx + 580)) $((cy + 200))
        deadline=$((SECONDS + 10))
        until main_active; do
            ((SECONDS < deadline)) || break
            sleep 0.05
        done
        main_active && return 0
        echo "NOTE $where: click $click on the main window did not make it active"
    done
    fail "the main window is not active after three clicks"
}
main_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]
}
open_about
[ "$(client_size "$about")" = "343 266" ] || fail "the About box is $(client_size "$about")"
read -r left right top bottom < <(frame_extents "$about")
if [ "$DESKTOP_PLACES" = yes ]; then
    read -r ax ay < <(centred $((343 + left + right)) $((266 + top + bottom)))
    wait_until "the About box centred" about_at $((ax + left)) $((ay + top))
fi
read -r ax ay _ < <(client_geometry "$about")
echo "RESULT $where: About box's client area at $ax,$ay, frame $left $right $top $bottom"
screen_shot "desktop-$desktop-$scale-about" >/dev/null

echo "--- the title bars: what the window manager allows, and no icon on the About box"
# allowed <id>: the actions the window manager allows on a window, by short name.
allowed() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //; s/_NET_WM_ACTION_//g; s/,//g'
}
main_actions=$(allowed "$main")
about_actions=$(allowed "$about")
echo "RESULT $where: the main window allows $main_actions"
echo "RESULT $where: the About box allows $about_actions"
for action in RESIZE MAXIMIZE_VERT MAXIMIZE_HORZ; do
    [[ " $about_actions " != *" $action "* ]] || fail "the About box allows $action ($where)"
done
# Motif functions: resize 2, move 4, minimise 8, maximise 16, close 32.
functions=$(xprop -id "$about" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)
(((functions & 26) == 0 && (functions & 36) == 36)) ||
    fail "the About box's frame offers the functions $functions ($where)"
case $desktop in
mutter | mutter_wayland | xfwm4)
    for action in MINIMIZE MAXIMIZE_VERT MAXIMIZE_HORZ; do
        [[ " $main_actions " != *" $action "* ]] || fail "the main window allows $action ($where)"
    done
    ;;
kwin_x11 | kwin_wayland | openbox)
    # Both take minimising and maximising from no hint: KWin ignores the Motif
    # hints' two, openbox keeps every button whatever they say, and both
    # maximise any window that can be resized. The main window's frame is a
    # sizeable one, so both draw the two buttons on it.
    echo "NOTE $where: the window manager offers minimise and maximise on the sizeable" \
        "main window whatever its hints say"
    ;;
esac
# The program's icon has a cyan sky; in the About box's title bar, no pixel is
# of that colour.
if ((top > 0)); then
    read -r sx sy < <(on_screen $((ax - left)) $((ay - top)))
    shot=$(screen_shot "desktop-$desktop-$scale-about")
    sky=$(convert "$shot" -crop "$(((343 + left + right) * SCREEN_SCALE))x$((top * SCREEN_SCALE))+$sx+$sy" \
        +repage -fx "r < 0.4 && g > 0.7 && b > 0.7" -format "%[fx:round(mean*w*h)]" info:)
    [ "$sky" = 0 ] || fail "the About box's title bar shows an icon ($sky pixels of its sky; $where)"
fi

echo "--- Enter closes it; shown again, it stands where it was"
close_about
open_about
if [ "$DESKTOP_PLACES" = yes ]; then
    wait_until "the About box where it stood" about_at "$ax" "$ay"
    xdotool windowmove "$about" 40 60
    wait_until "the About box to move" about_at 40 60
    read -r ax ay _ < <(client_geometry "$about")
    close_about
    open_about
    wait_until "the About box where it was left" about_at "$ax" "$ay"
else
    echo "RESULT $where: About box shown again at $(client_geometry "$about" | cut -d' ' -f1,2)"
fi
close_about

iconic() {
    [[ $(xprop -id "$1" WM_STATE) == *"window state: Iconic"* ]]
}
shown() {
    [[ $(xprop -id "$1" WM_STATE) == *"window state: Normal"* ]]
}
if [[ " $about_actions " == *" MINIMIZE "* && $DISPLAY != "$SCREEN_DISPLAY" ]]; then
    # Seen on KWin nested in Xvfb: once a window minimised through XWayland is
    # restored, the pointer on the screen no longer reaches the program.
    echo "NOTE $where: minimising the About box is tried on X11 desktops only"
elif [[ " $about_actions " == *" MINIMIZE "* ]]; then
    echo "--- the About box minimised takes the main window with it; restored, both come back"
    open_about
    xdotool windowminimize "$about"
    wait_until "the main window minimised with the About box" iconic "$main"
    xdotool windowactivate "$main"
    wait_until "the main window shown again" shown "$main"
    wait_until "the About box shown again" shown "$about"
    close_about
fi

echo "--- Çıkış ends the program with exit code 0, nothing on standard error"
exit_by_menu
[ ! -s "$errors" ] || fail "standard error: $(cat "$errors")"
echo "PASS"
