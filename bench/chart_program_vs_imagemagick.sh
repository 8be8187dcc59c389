#!/usr/bin/env bash
# The CPU time one more picture of a batch costs tessarine-chart, beside what it costs
# ImageMagick to do the mapping part of the same job in one process: the remap of each
# picture onto each of the sixteen palettes, nothing written.
#
#   bench/chart_program_vs_imagemagick.sh [PROGRAM] [PICTURES] [IMAGEMAGICK_PICTURES] [ROUNDS]
#
# PROGRAM defaults to the release build's tessarine-chart. The batch is PICTURES plasma
# pictures of 32 x 32 (200) for tessarine-chart, the first IMAGEMAGICK_PICTURES of them (20)
# for ImageMagick, which takes far longer. Each of the ROUNDS rounds (3) runs both programs
# over one picture and over their batch, whole processes in turn; the extra CPU time (user and
# system, all threads) of the batch over the one picture, divided by the pictures added, is a
# picture's marginal CPU, free of what starting a process costs. The figures are the medians
# of the rounds. Needs ImageMagick's convert.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$source_dir/build/release/cli/tessarine-chart}
count=${2:-200}
magick_count=${3:-20}
rounds=${4:-3}
[ "$count" -ge 2 ] && [ "$magick_count" -ge 2 ] && [ "$magick_count" -le "$count" ] ||
    { echo "PICTURES and IMAGEMAGICK_PICTURES: 2 or more, the second at most the first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures" "$work/palettes"

# The sixteen palettes as 15 x 1 pictures, from the transcription the palette tests use.
awk -v dir="$work/palettes" '!/^#/ {
    file = sprintf("%s/p%02d.ppm", dir, $1)
    if (!(file in started)) { print "P3\n15 1\n255" > file; started[file] = 1 }
    print $3, $4, $5 > file
}' "$source_dir/tests/palette/palette_table.txt"

# Plasma fractals: smooth areas and edges, like small photographs.
seq 0 $((count - 1)) | xargs -P 4 -I{} convert -size 32x32 -seed {} plasma:fractal "$work/pictures/{}.png"
pictures=()
for i in $(seq 0 $((count - 1))); do pictures+=("$work/pictures/$i.png"); done

# ImageMagick's arguments for a batch: each picture kept under a name, and each remap made
# from that copy and dropped; the last image only gives null: something not to write.
imagemagick_arguments() {
    local picture palette
    for picture in "$@"; do
        printf '%s\n' "$picture" -write mpr:picture +delete
        for palette in "$work"/palettes/p*.ppm; do
            printf '%s\n' mpr:picture -remap "$palette" +delete
        done
    done
    printf '%s\n' xc:none null:
}
mapfile -t imagemagick_one < <(imagemagick_arguments "${pictures[0]}")
mapfile -t imagemagick_batch < <(imagemagick_arguments "${pictures[@]:0:magick_count}")

# The CPU time of a command in milliseconds: user and system.
cpu_ms() {
    local TIMEFORMAT='%U %S' times
    times=$( { time "$@" >/dev/null 2>&1; } 2>&1)
    echo "$times" | awk '{ printf "%.1f %.1f", $1 * 1000, $2 * 1000 }'
}
# The marginal CPU of a picture from the times of one picture and of the batch: user, system.
marginal() {
    awk -v one="$1" -v all="$2" -v n="$3" 'BEGIN {
        split(one, a, " "); split(all, b, " ")
        printf "%.3f %.3f", (b[1] - a[1]) / (n - 1), (b[2] - a[2]) / (n - 1)
    }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
total() { awk '{ printf "%.3f\n", $1 + $2 }'; }

chart=()
imagemagick=()
for round in $(seq 1 "$rounds"); do
    chart_one=$(cpu_ms "$program" --quiet "${pictures[0]}")
    chart_all=$(cpu_ms "$program" --quiet "${pictures[@]}")
    magick_one=$(cpu_ms convert -dither None "${imagemagick_one[@]}")
    magick_all=$(cpu_ms convert -dither None "${imagemagick_batch[@]}")
    chart+=("$(marginal "$chart_one" "$chart_all" "$count")")
    imagemagick+=("$(marginal "$magick_one" "$magick_all" "$magick_count")")
    echo "round $round, user and system ms: tessarine-chart $chart_one for one picture," \
        "$chart_all for $count; ImageMagick $magick_one for one, $magick_all for $magick_count"
done
report() {
    local name=$1 what=$2
    shift 2
    printf '%s\n' "$@" > "$work/marginal"
    echo "$name, CPU of one more picture ($what): $(total < "$work/marginal" | median) ms" \
        "(user $(cut -d' ' -f1 "$work/marginal" | median), system $(cut -d' ' -f2 "$work/marginal" | median))"
}
report tessarine-chart "the whole JSON" "${chart[@]}"
report ImageMagick "sixteen remaps, nothing written" "${imagemagick[@]}"
chart_total=$(printf '%s\n' "${chart[@]}" | total | median)
imagemagick_total=$(printf '%s\n' "${imagemagick[@]}" | total | median)
echo "ImageMagick takes $(awk -v a="$imagemagick_total" -v b="$chart_total" 'BEGIN { printf "%.1f", a / b }') times the CPU"
