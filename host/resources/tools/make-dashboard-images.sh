#!/bin/sh
# Draws the event dashboard's style sheet images with ImageMagick: section title decorations, the
# setup gear, the setup dialog's close button and the check box / radio indicators.
# Usage: tools/make-dashboard-images.sh [resources folder]   (default: the folder above this script)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here}/EventDashboard/Images
mkdir -p "$out"
command -v convert >/dev/null 2>&1 || { echo "ImageMagick 'convert' is needed" >&2; exit 1; }

accent='#4390FA'

# Section title decorations (40 x 44): three slanted bars fading towards the title, mirrored on the right.
convert -size 40x44 xc:none \
  -fill "${accent}33" -draw "polygon 2,30 8,14 12,14 6,30" \
  -fill "${accent}88" -draw "polygon 12,30 18,14 22,14 16,30" \
  -fill "${accent}" -draw "polygon 22,30 28,14 32,14 26,30" \
  -fill "${accent}" -draw "rectangle 0,31 38,32" \
  "$out/TitleLeft.png"
convert "$out/TitleLeft.png" -flop "$out/TitleRight.png"

# Setup gear (24 x 24), normal and hover.
gear() {
  convert -size 96x96 xc:none -fill "$1" \
    -draw "circle 48,48 48,16" \
    -draw "rectangle 40,4 56,26" -draw "rectangle 40,70 56,92" \
    -draw "rectangle 4,40 26,56" -draw "rectangle 70,40 92,56" \
    -draw "translate 48,48 rotate 45 rectangle -8,-44 8,-22" \
    -draw "translate 48,48 rotate 45 rectangle -8,22 8,44" \
    -draw "translate 48,48 rotate 45 rectangle -44,-8 -22,8" \
    -draw "translate 48,48 rotate 45 rectangle 22,-8 44,8" \
    -fill none -stroke none \
    \( -size 96x96 xc:none -fill white -draw "circle 48,48 48,34" \) -compose DstOut -composite \
    -resize 24x24 "$2"
}
gear '#AEB8C6' "$out/Setup.png"
gear "$accent" "$out/SetupHover.png"

# Close button of the setup dialog (24 x 24), normal and hover.
closeimg() {
  convert -size 96x96 xc:none -stroke "$1" -strokewidth 9 \
    -draw "line 26,26 70,70" -draw "line 70,26 26,70" -resize 24x24 "$2"
}
closeimg '#AEB8C6' "$out/Close.png"
closeimg '#FFFFFF' "$out/CloseHover.png"

# Check box indicators (16 x 16).
convert -size 64x64 xc:none -fill '#1B2029' -stroke '#5A6473' -strokewidth 4 \
  -draw "roundrectangle 4,4 59,59 8,8" -resize 16x16 "$out/CheckOff.png"
convert -size 64x64 xc:none -fill "$accent" -stroke "$accent" -strokewidth 4 \
  -draw "roundrectangle 4,4 59,59 8,8" \
  -fill none -stroke white -strokewidth 8 -draw "polyline 16,33 28,45 49,20" \
  -resize 16x16 "$out/CheckOn.png"
# Radio indicators (16 x 16).
convert -size 64x64 xc:none -fill '#1B2029' -stroke '#5A6473' -strokewidth 4 \
  -draw "circle 32,32 32,4" -resize 16x16 "$out/RadioOff.png"
convert -size 64x64 xc:none -fill '#1B2029' -stroke "$accent" -strokewidth 4 \
  -draw "circle 32,32 32,4" -fill "$accent" -stroke none -draw "circle 32,32 32,18" \
  -resize 16x16 "$out/RadioOn.png"
# Drop-down arrow of the device combo box (12 x 12).
convert -size 48x48 xc:none -fill '#AEB8C6' -draw "polygon 8,16 40,16 24,34" -resize 12x12 "$out/ArrowDown.png"
