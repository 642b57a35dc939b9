#!/usr/bin/env bash
# The four quality figures (darkest fifth raised, local contrast, colourfulness,
# clipped pixels) of retinexp.exe with the application's default command line,
# for each photograph given; with --gmic also those of G'MIC's retinex.
# Optionally keeps before-and-after PNGs side by side in --shots DIR.
#
# Usage: bench/retinex_quality.sh [--build DIR] [--gmic] [--shots DIR] PHOTO...
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
gmic=0
shots=""
photos=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --gmic) gmic=1; shift ;;
    --shots) shots="$2"; shift 2 ;;
    *) photos+=("$1"); shift ;;
  esac
done
[ ${#photos[@]} -gt 0 ] || { echo "usage: $0 [--build DIR] [--gmic] [--shots DIR] PHOTO..." >&2; exit 2; }
bin="$build/bin"
quality="$build/bench/retinex_quality"
[ -x "$quality" ] || { echo "build first: $quality is missing" >&2; exit 1; }
. bench/retinex_common.sh
[ "$gmic" = 1 ] && ! command -v gmic >/dev/null && install_packages gmic
[ -n "$shots" ] && mkdir -p "$shots"

for photo in "${photos[@]}"; do
  name="$(basename "${photo%.*}")"
  "$bin/cnvrtim.exe" -fB -i "$photo" -o "$work/in.bmp"
  "$bin/retinexp.exe" -fB -i "$work/in.bmp" -o "$work/out.bmp" "${switches[@]}" -v
  "$quality" "$name" "$work/in.bmp" "$work/out.bmp"
  if [ "$gmic" = 1 ]; then
    gmic -v - "$work/in.bmp" retinex ,,,,5,20,240 -o "$work/gmic.bmp"
    "$quality" "  G'MIC retinex" "$work/in.bmp" "$work/gmic.bmp"
  fi
  if [ -n "$shots" ] && command -v convert >/dev/null; then
    convert "$work/in.bmp" "$work/out.bmp" -resize 900x900 +append "$shots/$name.png"
  fi
done
