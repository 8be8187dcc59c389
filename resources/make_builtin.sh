#!/bin/sh
# Paints a small landscape at 4x size, then shrinks it to 32 x 32 so that edges soften
# like those of a photograph.
set -e
convert -size 128x64 gradient:'#123c8c-#f6f3ea' sky.png
convert -size 128x64 gradient:'#4f9a2e-#07150a' ground.png
convert sky.png ground.png -append \
  -fill '#fff6c0' -draw 'circle 96,30 96,12' \
  -fill '#ffb000' -draw 'circle 96,30 96,20' \
  -fill '#2c6b1f' -draw 'ellipse 20,74 60,20 180,360' \
  -fill '#6a8f2a' -draw 'ellipse 100,80 50,16 180,360' \
  -fill '#3a2314' -draw 'rectangle 20,52 28,90' \
  -fill '#1f5e20' -draw 'circle 24,48 24,30' \
  -fill '#d8142a' -draw 'circle 84,104 84,94' \
  -fill '#f06cc0' -draw 'circle 106,112 106,104' \
  -fill '#ffffff' -draw 'circle 60,116 60,110' \
  -fill '#000000' -draw 'rectangle 0,122 128,128' \
  -fill '#7d3cd6' -draw 'circle 40,104 40,97' \
  -blur 0x1.2 \
  \( -size 128x128 -seed 7 plasma:fractal -colorspace gray -blur 0x2 \) \
  -compose overlay -define compose:args=30 -composite \
  -filter Lanczos -resize 32x32 \
  -quality 92 -sampling-factor 1x1 -interlace JPEG -strip "${1:-builtin.jpg}"
