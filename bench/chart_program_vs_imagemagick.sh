#!/bin/sh
# Whole-process timings of tessarine-chart beside what a user would otherwise run:
# ImageMagick's remap of one picture onto each of the sixteen palettes in turn.
#
#   bench/chart_program_vs_imagemagick.sh [PROGRAM] [PICTURES]
#
# PROGRAM defaults to the dev build's tessarine-chart, PICTURES (how many 32 x 32 pictures
# the batch maps) to 1000. Needs ImageMagick's convert and GNU time (/usr/bin/time).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$source_dir/build/dev/cli/tessarine-chart}
count=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pictures" "$work/palettes"

# The sixteen palettes as 15 x 1 pictures, from the transcription the palette tests use.
awk -v dir="$work/palettes" '!/^#/ {
    file = sprintf("%s/p%02d.ppm", dir, $1)
    if (!(file in started)) { print "P3\n15 1\n255" > file; started[file] = 1 }
    print $3, $4, $5 > file
}' "$source_dir/tests/palette/palette_table.txt"
for ppm in "$work"/palettes/*.ppm; do convert "$ppm" "${ppm%.ppm}.png"; done

# Plasma fractals: smooth areas and edges, like small photographs.
seq 0 $((count - 1)) | xargs -P 4 -I{} convert -size 32x32 -seed {} plasma:fractal "$work/pictures/{}.png"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }

echo "tessarine-chart, $count pictures, all cores: $(seconds sh -c "'$program' --quiet '$work'/pictures/*.png") s"
# CPU time (user + system) per picture of the batch, in milliseconds.
cpu=$(/usr/bin/time -f '%U %S' sh -c "'$program' --quiet '$work'/pictures/*.png" 2>&1 >/dev/null | tail -n 1)
echo "tessarine-chart, CPU per picture of the batch: $(echo "$cpu" | awk -v n="$count" '{ printf "%.3f", ($1 + $2) * 1000 / n }') ms"
echo "tessarine-chart, one picture: $(seconds "$program" "$work/pictures/0.png") s"
imagemagick_one() {
    for palette in "$work"/palettes/*.png; do
        convert "$1" -dither None -remap "$palette" "$work/out.png"
    done
}
start=$(date +%s.%N)
for i in 0 1 2 3 4; do imagemagick_one "$work/pictures/$i.png"; done
end=$(date +%s.%N)
echo "ImageMagick, one picture onto sixteen palettes: $(echo "($end - $start) / 5" | bc -l | cut -c1-5) s"
imcpu=$(/usr/bin/time -f '%U %S' sh -c "for p in '$work'/palettes/*.png; do convert '$work/pictures/0.png' -dither None -remap \"\$p\" '$work/out.png'; done" 2>&1 >/dev/null | tail -n 1)
echo "ImageMagick, CPU for one picture onto sixteen palettes: $(echo "$imcpu" | awk '{ printf "%.1f", ($1 + $2) * 1000 }') ms"
echo "For whole processes in turn with medians: farm-bench --vs 'IMAGEMAGICK COMMAND' -- PROGRAM ..."
