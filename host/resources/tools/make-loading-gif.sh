#!/bin/sh
# Draws the client's images with ImageMagick: the waiting spinner, the window icon, the dashboard button.
# Usage: tools/make-loading-gif.sh [resources folder]   (default: the folder above this script)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here}
command -v convert >/dev/null 2>&1 || { echo "ImageMagick 'convert' is needed" >&2; exit 1; }

# Waiting animation: twelve dots on a ring; each frame moves the bright head one step clockwise and
# the tail fades towards the dialog's dark grey (GIF has no partial transparency, so the fade is in
# the colour, the background stays transparent).
gif_dir="$out/Tarnel/Dialog/Images/Public/Control/Dialog"
mkdir -p "$gif_dir"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
size=48 centre=24 radius=16 dot=3.2 steps=12
f=0
while [ $f -lt $steps ]; do
    draw=""
    i=0
    while [ $i -lt $steps ]; do
        # age 0 is the head of the chase; older dots are dimmer.
        age=$(( (f - i + steps) % steps ))
        colour=$(awk -v a=$age -v n=$steps 'BEGIN { v = 1 - a / n; if (v < 0.15) v = 0.15
            printf "#%02x%02x%02x", 58 + (64 - 58) * v + 0.5, 62 + (158 - 62) * v + 0.5, 70 + (255 - 70) * v + 0.5 }')
        pos=$(awk -v i=$i -v n=$steps -v c=$centre -v r=$radius -v d=$dot 'BEGIN {
            t = 2 * 3.14159265 * i / n - 3.14159265 / 2
            x = c + r * cos(t); y = c + r * sin(t)
            printf "%.1f,%.1f %.1f,%.1f", x, y, x + d, y }')
        draw="$draw fill $colour circle $pos"
        i=$((i + 1))
    done
    convert -size ${size}x${size} xc:none -draw "$draw" "$tmp/frame$(printf %02d $f).png"
    f=$((f + 1))
done
convert -delay 8 -loop 0 -dispose Background "$tmp"/frame*.png "$gif_dir/Loading.gif"

# Window icon: a blue rounded tile with a white play triangle over a camera-style lens ring.
icon_dir="$out/Tarnel/Images"
mkdir -p "$icon_dir"
convert -size 64x64 xc:none \
    -fill '#1f6fd1' -draw 'roundrectangle 2,2 61,61 12,12' \
    -fill none -stroke '#ffffff' -strokewidth 4 -draw 'circle 32,32 32,12' \
    -stroke none -fill '#ffffff' -draw 'polygon 26,22 26,42 43,32' \
    "$icon_dir/ClientIcon.png"

# The dashboard module's button: a small bar chart glyph (the module may replace it with its own).
btn_dir="$out/Images/Images/AIDashboard"
mkdir -p "$btn_dir"
convert -size 32x32 xc:none \
    -fill '#9aa4b2' -draw 'rectangle 3,28 29,29' \
    -fill '#409eff' -draw 'rectangle 5,18 9,27' \
    -fill '#36cfc9' -draw 'rectangle 12,10 16,27' \
    -fill '#f7ba1e' -draw 'rectangle 19,14 23,27' \
    -fill '#f56c6c' -draw 'rectangle 26,6 28,27' \
    "$btn_dir/event_dashboard_btn.png"

# Frame buttons of the client's top bar: settings (a gear), minimise, close. Light grey on transparent.
frame_dir="$out/Tarnel/Images/Frame"
mkdir -p "$frame_dir"
spokes=$(awk 'BEGIN { for (i = 0; i < 8; i++) { t = 2 * 3.14159265 * i / 8
    printf " line %.1f,%.1f %.1f,%.1f", 10 + 5 * cos(t), 10 + 5 * sin(t), 10 + 8.5 * cos(t), 10 + 8.5 * sin(t) } }')
convert -size 20x20 xc:none -stroke '#c8ccd4' -strokewidth 2.4 -draw "$spokes" \
    -fill none -strokewidth 2 -draw 'circle 10,10 10,4.5' "$frame_dir/Config.png"
convert -size 20x20 xc:none -fill '#c8ccd4' -draw 'rectangle 4,13 15,14' "$frame_dir/Minimum.png"
convert -size 20x20 xc:none -stroke '#c8ccd4' -strokewidth 2 -draw 'line 5,5 15,15' -draw 'line 15,5 5,15' \
    "$frame_dir/Close.png"
