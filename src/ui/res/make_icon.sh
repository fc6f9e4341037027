#!/usr/bin/env bash
# Draws the program's icon (cassivo.ico) with ImageMagick: a blue tile with a white payment card
# and a lens, in the sizes Windows asks for (16, 24, 32, 48 and 256 pixels).
#
#   src/ui/res/make_icon.sh
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The master at 256 pixels.
convert -size 256x256 xc:none \
    -fill '#1f5fa8' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill '#2f7fd6' -draw 'roundrectangle 8,8 247,200 44,44' \
    -fill '#1f5fa8' -draw 'rectangle 8,150 247,200' \
    -fill white -draw 'roundrectangle 36,64 220,192 18,18' \
    -fill '#17324f' -draw 'rectangle 36,88 220,112' \
    -fill '#f2b632' -draw 'roundrectangle 56,132 96,164 6,6' \
    -fill '#17324f' -draw 'circle 178,148 178,176' \
    -fill '#8fc3f7' -draw 'circle 178,148 178,162' \
    -fill white -draw 'circle 172,142 172,146' \
    "$tmp/256.png"

sizes=(16 24 32 48)
for size in "${sizes[@]}"; do
    convert "$tmp/256.png" -filter Lanczos -resize "${size}x${size}" -unsharp 0x0.6 "$tmp/$size.png"
done
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/256.png" cassivo.ico
