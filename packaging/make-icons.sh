#!/usr/bin/env bash
# Makes the menu icons trelvo-128.png and trelvo-48.png, and the Windows
# icon trelvo.ico (the programs, the installer and the start menu), from the
# throttle picture of the start window (assets/TVX_Bild.bmp): the case is cut
# out, its corners made transparent and the whole set on a square. Run after
# that picture changes; the icons are committed. Needs ImageMagick.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
square="$(mktemp --suffix=.png)"
trap 'rm -f "$square"' EXIT
/usr/bin/convert "$here/../assets/TVX_Bild.bmp" -crop 137x68+24+10 +repage -alpha set -fuzz 12% -fill none \
  -draw "color 0,0 floodfill" -draw "color 136,0 floodfill" -draw "color 0,67 floodfill" \
  -draw "color 136,67 floodfill" -background none -gravity center -extent 137x137 "$square"
for size in 128 48; do
  /usr/bin/convert "$square" -resize "${size}x${size}" -strip "$here/trelvo-$size.png"
done
# Windows picks the size it needs from the one file.
/usr/bin/convert "$square" -strip -define icon:auto-resize=128,48,32,16 "$here/trelvo.ico"
