#!/bin/sh
# Re-renders every PNG of this folder from the SVG sources in src/.
# Needs rsvg-convert (librsvg2-bin), ImageMagick and the DejaVu Sans and Nimbus Sans fonts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src="$here/src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

render() { # svg width height png
    rsvg-convert -w "$2" -h "$3" "$1" -o "$here/$4"
}

render "$src/title.svg" 201 169 title.png
render "$src/emblem.svg" 49 49 emblem.png
render "$src/board_background.svg" 1920 1200 board_background.png
# The board ground is one plain colour: kept as a one-bit palette picture, it decodes into
# 288 KB instead of a whole screen of 32-bit pixels.
convert "$here/board_background.png" -define png:color-type=3 -define png:bit-depth=1 "$tmp/ground.png"
mv "$tmp/ground.png" "$here/board_background.png"
render "$src/start_area.svg" 880 540 start_area.png
# The programs' menu icon is the emblem, at the sizes desktops ask for (installed beside
# the SVG itself).
for s in 16 32 48 64 128 256; do
    render "$src/emblem.svg" "$s" "$s" "icons/mirelda-$s.png"
done

# Boat colours: number, hull light, hull shade, outline, rail, plate, digit, helmet.
while read -r n hi lo edge trim plate digit helmet; do
    sed -e "/\/\* colours \*\//,/\/\* end colours \*\//{
s/\(\.hullHi *{ stop-color:\) [^;]*;/\1 $hi;/
s/\(\.hullLo *{ stop-color:\) [^;]*;/\1 $lo;/
s/\(\.edge *{ stroke:\) [^;]*;/\1 $edge;/
s/\(\.trim *{ fill:\) [^;]*;/\1 $trim;/
s/\(\.plate *{ fill:\) [^;]*;/\1 $plate;/
s/\(\.digit *{ fill:\) [^;]*;/\1 $digit;/
s/\(\.helmet *{ fill:\) [^;]*;/\1 $helmet;/
}" -e "s/class=\"digit\">1</class=\"digit\">$n</" "$src/boat.svg" >"$tmp/boat$n.svg"
    render "$tmp/boat$n.svg" 102 24 "boat$n.png"
    render "$tmp/boat$n.svg" 97 23 "board_boat$n.png"
done <<'COLOURS'
1 #ffffff #c3ccd8 #1b1f26 #1b1f26 #15181d #ffffff #ffffff
2 #3a3f46 #0b0c0e #000000 #8a929c #ffffff #0b0c0e #2a2e34
3 #f0342c #a80f0c #4a0503 #ffffff #ffffff #c8130f #f0342c
4 #2f64e8 #0f2c8a #06123a #ffffff #ffffff #1a44c4 #2f64e8
5 #ffe733 #d2a800 #4a3b00 #1b1f26 #15181d #ffe733 #ffe733
6 #1fb24a #0b6424 #032a0e #ffffff #ffffff #11893a #1fb24a
COLOURS
