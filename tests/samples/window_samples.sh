#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program started in the samples folder, as ./run starts it: the file list
# holds every sample, and stepping through it with the Down key shows each one,
# pixel for pixel as ImageMagick reads the file, in the preview.
source "$(dirname "$0")/../window/lib.sh"
program=$1
samples=${OLVIRTA_SAMPLES:?the samples folder}

expected=$(mktemp -d)
trap '_cleanup; rm -rf "$expected"' EXIT
names=()
for file in "$samples"/*.bmp; do
    name=$(basename "$file" .bmp)
    names+=("$name")
    convert "$file" -alpha off "$expected/$name.png"
done
((${#names[@]} > 0)) || fail "no samples in $samples"

start_display 1024x768
cd "$samples" || exit # the program lists the folder it is started in, and takes no arguments
start_program "$program"
id=$(wait_for_window Olvirta)
wait_for_value "the main window's place" "216 230 591 308" outer_geometry "$id"
read -r cx cy _ < <(client_geometry "$id")
# The preview's picture area starts at (400, 20) in the client area.
preview_x=$((cx + 400))
preview_y=$((cy + 20))

# _shows_unseen_sample: succeeds when the preview shows a sample not seen yet,
# and records it as seen.
seen=()
_shows_unseen_sample() {
    local shot name size
    shot=$(screenshot samples)
    for name in "${names[@]}"; do
        [[ " ${seen[*]} " == *" $name "* ]] && continue
        size=$(identify -format '%wx%h' "$expected/$name.png")
        convert "$shot" -crop "${size}+${preview_x}+${preview_y}" +repage "$expected/shown.png"
        if compare -metric AE "$expected/shown.png" "$expected/$name.png" null: 2>/dev/null; then
            seen+=("$name")
            return 0
        fi
    done
    return 1
}

xdotool windowactivate --sync "$id"
for ((i = 1; i <= ${#names[@]}; i++)); do
    echo "--- Down, entry $i of ${#names[@]}"
    xdotool key Down
    wait_until "a sample not shown before in the preview" _shows_unseen_sample
    echo "shows ${seen[-1]}"
done
echo "ok: all ${#names[@]} samples listed and shown; $(screenshot samples)"
