#!/bin/sh
# Peak memory of loading GIF and run-length BMP pictures of SIDE x SIDE pixels (65500 by
# default, 4.3 gigapixels) the ways the programs do: the source box's corner, the fit
# window's picture and its fit (the peak_memory driver of the picture tests), and
# tessarine-chart charting the picture. The goal is 150 MB.
#
#   bench/indexed_picture_memory.sh [SIDE [BUILD_DIR]]
#
# BUILD_DIR defaults to the dev build. The pictures are written into a folder of their own
# beside the build and removed afterwards. Needs GNU time (/usr/bin/time).
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
side=${1:-65500}
build=${2:-$source_dir/build/dev}
work=$(mktemp -d "$build/indexed-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

for kind in gif interlaced-gif rle8 rle4; do
    picture="$work/$kind.img"
    "$build/bench/big_indexed_picture" "$kind" "$side" "$side" "$picture"
    bytes=$(stat -c %s "$picture")
    start=$(date +%s)
    window=$(QT_QPA_PLATFORM=offscreen peak "$build/tests/picture/picture_peak_memory" "$picture")
    middle=$(date +%s)
    chart=$(peak "$build/cli/tessarine-chart" --quiet --out "$work" "$picture")
    end=$(date +%s)
    echo "$kind $side x $side ($((bytes / 1024)) kB): fit window $((window / 1024)) MB peak" \
        "in $((middle - start)) s, tessarine-chart $((chart / 1024)) MB peak in $((end - middle)) s"
    rm -f "$picture"
done
