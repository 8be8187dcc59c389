#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets: small pictures of every format the loader
# meets, made with ImageMagick, and typical texts of the settings boxes. Run again to
# remake them; the results are kept in the repository so that a fuzz run needs no tools.
set -euo pipefail
cd "$(dirname "$0")"

pictures=corpus/picture
mkdir -p "$pictures"
rm -f "$pictures"/*
# The last argument names the file; metadata such as dates stays out of it.
make_picture() { convert "${@:1:$#-1}" -strip "${@: -1}"; }
make_picture -size 8x8 gradient:red-blue -depth 8 "$pictures/gradient8.png"
make_picture -size 8x8 gradient:red-blue -depth 16 "$pictures/gradient16.png"
make_picture -size 8x8 gradient:'rgba(255,0,0,0.2)'-'rgba(0,0,255,1)' "$pictures/alpha.png"
make_picture -size 8x8 gradient:white-black -colorspace Gray -depth 8 "$pictures/gray.png"
make_picture -size 8x8 gradient:red-yellow -colors 16 -type Palette "PNG8:$pictures/palette.png"
make_picture -size 40x40 pattern:checkerboard -colors 2 "$pictures/twocolour.png"
make_picture -size 16x16 gradient:yellow-green -quality 80 "$pictures/baseline.jpg"
make_picture -size 16x16 gradient:yellow-green -interlace Plane -quality 60 "$pictures/progressive.jpg"
make_picture -size 8x8 gradient:white-black -colorspace Gray "$pictures/gray.jpg"
make_picture -size 8x8 gradient:white-black "bmp3:$pictures/picture.bmp"
make_picture -size 8x8 gradient:white-black -colors 8 "$pictures/picture.gif"
make_picture -size 16x16 gradient:orange-purple "$pictures/picture.ico"
make_picture -size 32x32 gradient:orange-purple -define icon:auto-resize=32,16 "$pictures/twosizes.ico"
make_picture -size 8x8 gradient:cyan-black -depth 8 "ppm:$pictures/picture.ppm"

# The fit's seeds: every picture above, and the shapes that take the band decoders' other
# ways: a turned JPEG, an interlaced PNG, pictures cut short, a progressive JPEG whose frame
# header follows a stray byte.
fit=corpus/fit
mkdir -p "$fit"
rm -f "$fit"/*
cp "$pictures"/* "$fit"/
make_picture -size 48x20 gradient:red-blue -quality 80 "$fit/wide.jpg"
# The orientation is metadata, so this one keeps it.
convert "$fit/wide.jpg" -orient RightTop "$fit/turned.jpg"
make_picture -size 20x12 gradient:green-white -interlace PNG "$fit/interlaced.png"
head -c 300 "$fit/wide.jpg" >"$fit/short.jpg"
head -c 120 "$pictures/gradient8.png" >"$fit/short.png"
{ head -c 2 "$pictures/progressive.jpg"; printf '\000'; tail -c +3 "$pictures/progressive.jpg"; } >"$fit/stray.jpg"
# GIF and run-length BMP: interlaced passes, transparency on a larger screen, rows stored
# both ways, and files cut short.
make_picture -size 24x19 gradient:red-blue -colors 16 -interlace GIF "$fit/interlaced.gif"
make_picture -size 24x19 gradient:red-blue -colors 16 -transparent red -page 40x30+5+4 \
    "$fit/framed.gif"
make_picture -size 24x19 gradient:red-blue -colors 64 -compress RLE "bmp3:$fit/runs8.bmp"
# ImageMagick writes no 4-bit runs: 8 x 4 pixels stored top down, by hand. Runs of two
# indices, a stretch as it is, a jump, a run past the row's end, the picture's end.
le() {
    local i
    for ((i = 0; i < $2; i++)); do printf "$(printf '\\%03o' $((($1 >> (8 * i)) & 255)))"; done
}
{
    printf 'BM'; le 0 4; le 0 4; le $((54 + 64)) 4
    le 40 4; le 8 4; le $((-4)) 4; le 1 2; le 4 2; le 2 4; le 0 4; le 0 4; le 0 4; le 16 4; le 0 4
    for i in $(seq 0 15); do le $((i * 16)) 1; le $((255 - i * 16)) 1; le $((i * 8)) 1; le 0 1; done
    printf '\x08\x12\x00\x00'
    printf '\x00\x05\x34\x56\x70\x00\x00\x00'
    printf '\x02\xab\x00\x02\x03\x01\x30\x9c\x00\x00'
    printf '\x00\x01'
} >"$fit/runs4.bmp"
head -c 120 "$fit/interlaced.gif" >"$fit/short.gif"
head -c 1120 "$fit/runs8.bmp" >"$fit/short.bmp"

# The six box texts of one build, one a line: CellSide, CellFontSize, CellBetween, R, G, B.
settings=corpus/settings
mkdir -p "$settings"
rm -f "$settings"/*
write_settings() { printf '%s\n' "${@:2}" >"$settings/$1"; }
write_settings defaults 12 7 2 30 30 30
write_settings letters 12abc 7pt "2 px" " 30" 30x 30
write_settings negative -5 -1 -1 0 0 0
write_settings fractions 10.5 6.5 -0.5 2.5 3.5 0.5
write_settings exponents 1e2 1.5e1x 2e 1e999 -1e999 1e-999
write_settings blanks "   7" $'\t 3.5 x' "5 6" "+4" ".5" "5."
write_settings words abc inf nan 0x1A . -
write_settings largest 999 999 999 99999 40000 -7

# Palette files: a first byte that chooses the format (0 .gpl, 1 .hex, 2 .pal, 3 .ase,
# 4 .json), then the file; the samples of the built-in table and a few small ones.
palettes=corpus/palettes
mkdir -p "$palettes"
rm -f "$palettes"/*
samples=../tests/data/palettes
write_palette() { { printf "\\$(printf '%03o' "$2")"; cat; } >"$palettes/$1"; }
write_palette builtin-gpl 0 <"$samples/builtin.gpl"
write_palette builtin-hex 1 <"$samples/builtin.hex"
write_palette builtin-pal 2 <"$samples/builtin.pal"
write_palette builtin-ase 3 <"$samples/builtin.ase"
write_palette builtin-json 4 <"$samples/builtin.json"
for i in $(seq 15); do printf '%d 0 0\tred\n' "$i"; done | { printf 'GIMP Palette\n'; cat; } | write_palette one-gpl 0
for i in $(seq 15); do printf '#%02X00ff\r\n' "$i"; done | write_palette one-hex 1
printf 'JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 256\r\n' | write_palette bad-pal 2
printf '[[1, 2, 3], [4, 5.5, 6]]' | write_palette bad-json 4

# Projects as tessarine-chart writes them (from the dev build): one with a speckled mapping
# and its original embedded, and the same without a mapping, without the original, and
# indented, as a file edited by hand would be.
projects=corpus/project
chart_program=../build/dev/cli/tessarine-chart
mkdir -p "$projects"
rm -f "$projects"/*
scratch=$(mktemp -d)
make_picture -size 6x5 gradient:red-blue "$scratch/small.png"
"$chart_program" --quiet --method speckle --seed 7 --save-project "$scratch" "$scratch/small.png" >/dev/null
cp "$scratch/small.tessarine" "$projects/mapped.tessarine"
python3 - "$projects" <<'PYTHON'
import json, sys
folder = sys.argv[1]
project = json.load(open(f"{folder}/mapped.tessarine"))
del project["source"]["original"]["bytes"]
json.dump(project, open(f"{folder}/without-original.tessarine", "w"), separators=(",", ":"))
project["mapping"] = None
del project["charts"]
json.dump(project, open(f"{folder}/unmapped.tessarine", "w"), indent=2)
PYTHON
rm -r "$scratch"
