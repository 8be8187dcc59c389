#!/bin/sh
# Peak memory of tessarine-chart over batches that would each take gigabytes if every job
# held its whole picture: 48 photographs of 4000 x 3000 pixels, and 200 small pictures
# charted as 300 dpi PNG pages, at --jobs 1, 15 and 48. The goal is 300 MB at any --jobs.
#
#   bench/chart_program_memory.sh [PROGRAM]
#
# PROGRAM defaults to the dev build's tessarine-chart. Needs ImageMagick's convert and GNU
# time (/usr/bin/time).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$source_dir/build/dev/cli/tessarine-chart}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/icons" "$work/charts"

convert -size 4000x3000 -seed 1 plasma:fractal -quality 90 "$work/photo.jpg"
for i in $(seq 1 48); do cp "$work/photo.jpg" "$work/photos/$i.jpg"; done
convert -size 32x32 -seed 2 plasma:fractal "$work/icon.png"
for i in $(seq 1 200); do cp "$work/icon.png" "$work/icons/$i.png"; done

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

for jobs in 1 15 48; do
    photos=$(peak "$program" --quiet --jobs "$jobs" "$work"/photos/*.jpg)
    charts=$(peak "$program" --quiet --jobs "$jobs" --out "$work/charts" "$work"/icons/*.png)
    echo "--jobs $jobs: 48 photographs $((photos / 1024)) MB peak," \
        "200 PNG charts $((charts / 1024)) MB peak"
done
