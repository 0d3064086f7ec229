#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a blind user hears: Orca, the screen reader, runs with its voice on an
# accessibility bus of the test's own, and its debug log, which holds every
# line it speaks, is the record. The program runs in a real X11 window under a
# Turkish locale and is used with the keyboard alone (and the right mouse
# button for its popup menu), and what Orca said at each step is checked
# against the words a listener must hear, and must not. Every step's speech is
# printed, so that the test shows what a listener hears.
#
#   window_screenreader.sh <program> <locale folder>
#
# The test runs in namespaces of its own: a PID namespace, since Orca refuses
# to start beside another Orca of the same user and everything it starts must
# end with the test, and a mount namespace, for two RAM volumes that give the
# drive box two known entries.
if [ -z "${OLVIRTA_OWN_NAMESPACES:-}" ]; then
    if ! refusal=$(unshare --pid --fork --mount-proc true 2>&1); then
        if [ "$(id -u)" = 0 ]; then
            echo "SKIP: no PID and mount namespace of the test's own: refused here even to root ($refusal)"
        else
            echo "SKIP: no PID and mount namespace of the test's own: unshare needs root, and this is $(id -un) ($refusal)"
        fi
        exit 77
    fi
    # Turkish throughout, Orca and the program alike, from the locales the
    # build made.
    exec env OLVIRTA_OWN_NAMESPACES=1 LOCPATH="$(realpath "$2")" LANG=tr_TR.UTF-8 \
        LC_ALL=tr_TR.UTF-8 LANGUAGE=tr unshare --pid --fork --mount-proc \
        dbus-run-session -- bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../window/lib.sh"
program=$(realpath "$1")
locales=$(realpath "$2")
reader=(/usr/bin/python3 "$here/atspi_tree.py")

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v orca >/dev/null || skip "Orca is not installed (package orca)"
[ -e "$locales/tr_TR.UTF-8/LC_CTYPE" ] || skip "no tr_TR.UTF-8 locale in $locales"

work=$(mktemp -d)
trap 'report_once; _cleanup; cd /; umount "$work/a" "$work/b" 2>/dev/null; rm -rf "$work"' EXIT
report_once() { :; } # until there is something to report

# --- Two RAM volumes, the first with the pictures the program starts with.
mkdir -p "$work/a" "$work/b"
mount -t tmpfs -o size=4m olvirta-a "$work/a" && mount -t tmpfs -o size=4m olvirta-b "$work/b" ||
    skip "cannot mount a RAM volume"
pictures=$work/a/resimler
mkdir -p "$pictures"
convert -size 16x16 xc:blue -type truecolor "BMP3:$pictures/ayna.bmp"
convert -size 48x16 xc:red -type truecolor "BMP3:$pictures/kalem.bmp"
convert -size 32x16 xc:green -type truecolor "BMP3:$pictures/silgi.bmp"
printf 'This is not a bitmap but plain text, long enough for any header.' >"$pictures/yirtik.bmp"
first_volume="$work/a: []"
second_volume="$work/b: []"

# --- A home of the test's own: Orca's settings, the voice's configuration
# and the runtime folder in which speech-dispatcher puts its socket.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The voice plays into the void: a test machine has no sound card, and a voice
# that cannot play never finishes an utterance, which would stall Orca.
printf 'AudioOutputMethod "alsa"\nAudioALSADevice "null"\n' \
    >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"

start_display 1024x768
start_accessibility_bus

# --- Orca. Its debug log is written through a terminal of its own, which makes
# it write each line as it goes rather than in blocks.
log=$work/orca.log
script -qfec "orca --debug-file /dev/stdout --user-prefs $work/orca" "$log" \
    </dev/null >/dev/null 2>&1 &
_pids+=("$!")
orca_ready() { grep -aq "ORCA: Starting ATSPI registry" "$log" 2>/dev/null; }
deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
until orca_ready; do
    ((SECONDS < deadline)) || skip "Orca did not start: $(tail -n 3 "$log" 2>/dev/null | tr -d '\r')"
    sleep 0.05
done

# --- What Orca said, one utterance a line, from line <from> of its log on.
spoken() {
    tail -n +"$1" "$log" | tr -d '\r' |
        sed -n "s/^.* - SPEECH OUTPUT: '\\(.*\\)'\\( \\?{.*}\\| \\?\\[.*\\]\\|None\\)\\?$/\\1/p"
}
lines_so_far() { wc -l <"$log"; }

steps=()   # step names, in order
marks=()   # the log line at which each step began
checks=()  # per step: checks made once the walk is done, one per line
problems=()

# step <name>: the next step begins.
step() {
    steps+=("$1")
    marks+=("$(($(lines_so_far) + 1))")
    checks+=("")
}
current() { echo $((${#steps[@]} - 1)); }

_heard_all() {
    local from=$1 word
    shift
    for word in "$@"; do
        spoken "$from" | grep -qF -- "$word" || return 1
    done
}

# hear <word>...: waits until Orca has said each word since the step began.
hear() {
    local i
    i=$(current)
    local deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
    until _heard_all "${marks[$i]}" "$@"; do
        if ((SECONDS >= deadline)); then
            problems+=("${steps[$i]}: not heard: $(printf '"%s" ' "$@")")
            return 0
        fi
        sleep 0.05
    done
}

# hear_line <utterance>: waits until Orca has said exactly this since the step began.
hear_line() {
    local i
    i=$(current)
    local deadline=$((SECONDS + WINDOW_TEST_TIMEOUT))
    until spoken "${marks[$i]}" | grep -qxF -- "$1"; do
        if ((SECONDS >= deadline)); then
            problems+=("${steps[$i]}: the utterance \"$1\" was not heard")
            return 0
        fi
        sleep 0.05
    done
}

# never <pattern>: checked when the walk is done, over the step's speech (an
# extended regular expression matched against each utterance).
never() { checks[$(current)]+="never	$1"$'\n'; }
# once <text>: said exactly once in the step.
once() { checks[$(current)]+="once	$1"$'\n'; }

# speech_of <step index>: what Orca said from that step's beginning to the next's.
speech_of() {
    local i=$1 to='$'
    if ((i + 1 < ${#marks[@]})); then
        to=$((marks[i + 1] - 1))
    fi
    sed -n "${marks[$i]},${to}p" "$log" >"$work/step"
    (log=$work/step spoken 1)
}

# orca_key <key>: a key with the Orca key (Insert) held.
orca_key() { xdotool keydown Insert key "$1" keyup Insert; }

# said_since <line>: Orca has said something since that line of its log.
said_since() { spoken "$1" | grep -q .; }

# review <key>...: a review key; prints what Orca said of it. At an edge of
# the window Orca may say nothing; then, after a while, nothing is printed.
#
# Orca takes a review key for itself, but the program gets it too when Orca
# answers late (Qt waits a tenth of a second for the answer). So the reviews
# start from the number box with its caret at the start of its text, where
# the keys the review keys stand for (Home, Page Up, Left, the keypad's 5)
# change nothing: a move of the caret would end Orca's review.
review() {
    local from deadline=$((SECONDS + 3))
    from=$(($(lines_so_far) + 1))
    "$@"
    until said_since "$from" || ((SECONDS >= deadline)); do
        sleep 0.05
    done
    spoken "$from"
}

# review_window <last words>: reads the active window line by line with Orca's
# review, from its top to the line that holds the words.
review_window() {
    local line
    orca_settled
    line=$(review orca_key KP_Home)
    for _ in $(seq 20); do
        grep -qF -- "$1" <<<"$line" && return 0
        orca_settled
        line=$(review xdotool key KP_Page_Up)
    done
}

# orca_settled [<log line> <key>]: waits until Orca has handled all it was
# told: the key's release, from that line of its log on, has gone through it,
# every event it queued is handled, and its log then stays quiet for half a
# second. A review begun while events from the program still come in is
# begun again by Orca at the focus, from where those events leave it.
orca_settled() {
    local from=${1:-1} key=${2:-} deadline=$((SECONDS + WINDOW_TEST_TIMEOUT)) size last=-1 quiet=0
    while ((SECONDS < deadline)); do
        if [ -z "$key" ] ||
            tail -n +"$from" "$log" | grep -aqF "PROCESS ATSPI_KEY_RELEASED_EVENT: '$key'"; then
            size=$(stat -c %s "$log")
            if [ "$size" = "$last" ] && _orca_idle; then
                quiet=$((quiet + 1))
                ((quiet < 10)) || return 0 # ten looks, 0.05 s apart
            else
                quiet=0
            fi
            last=$size
        fi
        sleep 0.05
    done
    problems+=("${steps[$(current)]}: Orca did not settle${key:+ after the key $key}")
}

# _orca_idle: every event Orca queued has been taken from its queue, and every
# one it began to process it has finished.
_orca_idle() {
    (($(grep -ac 'EVENT MANAGER: Queueing' "$log") == $(grep -ac 'EVENT MANAGER: Dequeued' "$log"))) &&
        (($(grep -ac 'vvvvv PROCESS' "$log") == $(grep -ac '\^\^\^\^\^ PROCESS' "$log")))
}

# key_handled <key>: types a key, and waits until Orca has handled what it set off.
key_handled() {
    local from
    from=$(($(lines_so_far) + 1))
    xdotool key "$1"
    orca_settled "$from" "$1"
}

# main_window_active: the main window has the keyboard again.
main_window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }

# --- What was heard, and what was wrong with it.
report() {
    set +e # report all, also from a walk cut short
    report_once() { :; }
    local i kind text count
    for i in "${!steps[@]}"; do
        echo "--- ${steps[$i]}"
        speech_of "$i" >"$work/said"
        sed 's/^/    /' "$work/said"
        while IFS=$'\t' read -r kind text; do
            case $kind in
            never)
                if grep -qE -- "$text" "$work/said"; then
                    problems+=("${steps[$i]}: said what it must not: /$text/")
                fi
                ;;
            once)
                count=$(grep -oF -- "$text" "$work/said" | wc -l)
                ((count == 1)) ||
                    problems+=("${steps[$i]}: \"$text\" said $count times, wanted once")
                ;;
            esac
        done <<<"${checks[$i]%$'\n'}"
    done
    # Orca's whole log, for whoever looks into what it did.
    mkdir -p "${OLVIRTA_SHOTS:-/tmp}"
    tr -d '\r' <"$log" >"${OLVIRTA_SHOTS:-/tmp}/window_screenreader-orca.log"
    if ((${#problems[@]})); then
        printf 'FAIL: %s\n' "${problems[@]}" >&2
        echo "Orca's log: ${OLVIRTA_SHOTS:-/tmp}/window_screenreader-orca.log" >&2
        return 1
    fi
}

# A walk cut short still shows what was heard up to there.
report_once() {
    problems+=("the walk stopped before its end")
    report || true
}

# --- The walk.
cd "$pictures" || exit # the program starts in the folder of pictures
step "start, the focus in the file list"
start_program "$program"
main=$(wait_for_window Olvirta)
xdotool windowactivate --sync "$main"
read -r cx cy _ < <(client_geometry "$main")
hear "Dosyalar" "ayna.bmp, seçili değil"

step "first Down in the file list: ayna.bmp picked"
xdotool key Down
hear "ayna.bmp" "Önizleme ve düğmeler: ayna.bmp, 16 × 16 piksel, 2 hücre"

# A click is announced the same way, but Orca, which takes the clicked row
# for its new place as soon as it learns of the click, keeps quiet about it.
step "Down: kalem.bmp picked"
xdotool key Down
hear "kalem.bmp" "Önizleme ve düğmeler: kalem.bmp, 48 × 16 piksel, 2 hücre"
never "ayna"

step "Tab to the folder list, Shift+Tab back to the file list"
xdotool key Tab
hear "Klasörler" "resimler"
xdotool key shift+Tab
hear "Dosyalar" "kalem.bmp"

step "where am I, on the file list"
xdotool key KP_Enter
hear "kalem.bmp"

step "Tab, Tab to the drive box"
xdotool key Tab
hear "Klasörler"
xdotool key Tab
hear "Sürücü" "$first_volume"

step "Down in the drive box: the next volume"
xdotool key Down
hear "$second_volume"
never "Klasörler"
never "resimler"

step "Alt+Down: the list of volumes opens"
xdotool key alt+Down
hear "ögeli liste" "$second_volume"
never "daraltılmış"

step "Escape: the list closes"
xdotool key Escape
hear "Sürücü"
never "genişletilmiş"

step "Up: the first volume again"
xdotool key Up
hear "$first_volume"
never "Klasörler"

step "Tab to the number box"
xdotool key Tab
hear "Glyphs Sayısı : 2"
once "2"
never "seçil"

step "9 typed"
xdotool type 9
hear_line "9"
never "kaldırıldı"
never "seçil"

step "Tab away: 9 is put back to 4"
xdotool key Tab
hear_line "4"
hear "Dosyalar"
never "kaldırıldı"

step "Shift+Tab back to the number box"
xdotool key shift+Tab
hear "Glyphs Sayısı : 4"
never "seçil"

step "Up at 4, then Shift+Tab to the drive box"
xdotool key Up
xdotool key shift+Tab
hear "Sürücü"
never "^[0-9]+$"
never "seçil"
never "kaldırıldı"

# Opened from elsewhere, the list is announced with the box around it, in the
# state the box has then.
step "the drive box opened through its accessibility action, from the number box"
xdotool key Tab
hear "Glyphs Sayısı : 4"
"${reader[@]}" act "combo box" "Sürücü" ShowMenu || problems+=("the action ShowMenu failed")
hear "genişletilmiş" "$first_volume"
never "daraltılmış"
xdotool key Escape
hear "Glyphs Sayısı : 4"

step "review of the window, line by line"
key_handled Home
hear "4"
review_window "$first_volume" >/dev/null
hear "Önizleme" "Resmin butonlar üzerindeki hali" "Normal Devre dışı Basılı" "Glyphs Sayısı"
once "Önizleme"
once "Resmin butonlar üzerindeki hali"

step "review of the button Basılı, above the number box"
xdotool key shift+Tab # out of the review of the window, and back
hear "Sürücü"
xdotool key Tab
hear "Glyphs Sayısı : 4"
key_handled Home
hear "4"
orca_settled
review orca_key KP_Left >/dev/null # what lies above
orca_settled
orca_key KP_Begin
hear "Basılı düğme" "hücre, basılı"
never "basılı değil"

step "the button Basılı pressed through its accessibility action, reviewed again"
"${reader[@]}" act "push button" "Basılı" Toggle || problems+=("the action Toggle failed")
orca_settled
orca_key KP_Begin
hear "hücre, basılı değil"

step "right-click: the popup menu opens"
xdotool mousemove $((cx + 385)) $((cy + 110)) click 3
hear "Olvirta" "menü" "Çıkış, Program Hakkında..."

step "Down, Down, Return: the About box opens"
xdotool key Down
hear_line "Çıkış."
xdotool key Down
hear_line "Program Hakkında..."
xdotool key Return
wait_for_window "Olvirta Hakkında..." >/dev/null
hear "Olvirta Hakkında..." "© 2024 Olvirta Ekibi" "olvirta@example.org" \
    "http://www.example.org/olvirta" "Sürücünüzdeki Boş Yer :" "Kullanılabilir Bellek :" "Tamam"
once "© 2024 Olvirta Ekibi"
once "olvirta@example.org"

step "review of the About box, line by line"
review_window "Tamam" >/dev/null
hear "Olvirta" "http://www.example.org/olvirta" "Kullanılabilir Bellek :"
once "© 2024 Olvirta Ekibi"
never "Olvirta Olvirta"

step "Return: the About box closes"
xdotool key Return
wait_for_no_window "Olvirta Hakkında..."
wait_until "the main window to be active again" main_window_active
hear "Olvirta"

step "Shift+Tab three times, to the file list"
for control in "Sürücü" "Klasörler" "Dosyalar"; do
    xdotool key shift+Tab
    hear "$control"
done

step "End: the broken yirtik.bmp picked, the error box"
xdotool key End
hear "Bitmap image is not valid." "Tamam"
once "Bitmap image is not valid."
never "OK"

step "Return: the error box closes, the failed pick is said"
xdotool key Return
hear "yirtik.bmp" "Yüklenemedi"

step "Alt+F4"
xdotool key alt+F4
wait_for_exit "$PROGRAM_PID"
[ "$EXIT_CODE" = 0 ] || problems+=("the program ended with exit code $EXIT_CODE")

# --- What was heard, and what was wrong with it.
report || exit 1
echo "PASS"
