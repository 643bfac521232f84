#!/usr/bin/env bash
# Makes the README's pictures from the real windows: the road of one forecast through the four
# programs (tests/road), which takes each picture along its walk, into docs/ or the folder
# given. Fails, and leaves the folder as it was, when a step of the walk fails.
#   scripts/screenshots.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
build=${BUILD_DIR:-build}
if [ -d "$build" ]; then
  cmake --build "$build" --target test_road >/dev/null
else
  bash scripts/build.sh
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! ROAD_SHOTS_DIR=$tmp QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts \
     "$build/tests/road/test_road" >"$tmp/walk.log" 2>&1; then
  grep -v 'does not support raise' "$tmp/walk.log" >&2
  echo "screenshots: a step of the walk failed; no picture was changed" >&2
  exit 1
fi
limit=$((150 * 1024))
mkdir -p "$out"
for shot in "$tmp"/*.png; do
  # Windows are mostly flat colour; a picture past the limit keeps 64 colours.
  if [ "$(stat -c %s "$shot")" -gt "$limit" ]; then
    convert "$shot" -strip -define png:exclude-chunks=date,time +dither -colors 64 "PNG8:$shot"
  fi
  if [ "$(stat -c %s "$shot")" -gt "$limit" ]; then
    echo "screenshots: $(basename "$shot") is over 150 KB" >&2
    exit 1
  fi
  cp "$shot" "$out/"
done
echo "screenshots: $(ls "$tmp"/*.png | wc -l) pictures in $out"
