#!/usr/bin/env bash
# Makes the application icon of the desktop's icon theme from the program's
# logo: the white around the rounded square made transparent, at 48, 128 and
# 256 pixels (ImageMagick). Run it again when the logo changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
logo="$here/../../assets/images/nuvela_logo.jpeg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$logo" -alpha set -fuzz 12% -fill none \
  -draw "color 0,0 floodfill" -draw "color 479,0 floodfill" \
  -draw "color 0,479 floodfill" -draw "color 479,479 floodfill" -trim +repage "$work/trim.png"
for size in 48 128 256; do
  out="$here/hicolor/${size}x${size}/apps"
  mkdir -p "$out"
  convert "$work/trim.png" -background none -gravity center -resize "$((size * 15 / 16))x$((size * 15 / 16))" \
    -extent "${size}x${size}" -strip "PNG32:$out/nuvela_attendance.png"
done
