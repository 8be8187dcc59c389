#!/usr/bin/env bash
# Renders the application icon, tessarine.svg, into the hicolor PNG sizes that are kept
# beside it in the repository. Run it again after changing the SVG (needs rsvg-convert,
# from the librsvg2-bin package).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "tessarine-$size.png" tessarine.svg
done
