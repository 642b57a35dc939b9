#!/usr/bin/env bash
# The quality figures of retinexp.exe with the application's default command
# line (what it gains: darkest fifth raised, local contrast, colourfulness;
# what it must not do: clipped pixels, visible parts gone black, amplified
# noise, halos, highlight hue shifts, lifted blacks; see retinex_quality.cpp),
# for each photograph given, and the same for a second run on the result.
# Without photographs, for the bench's own set (see retinex_common.sh), made
# once into --set DIR. With --gmic also those of G'MIC's retinex. Optionally
# keeps before-and-after PNGs side by side in --shots DIR. Exits 1 when any
# photograph fails (after measuring them all).
#
# Usage: bench/retinex_quality.sh [--build DIR] [--gmic] [--shots DIR] [--set DIR] [PHOTO...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
gmic=0
shots=""
set_dir=""
photos=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --gmic) gmic=1; shift ;;
    --shots) shots="$2"; shift 2 ;;
    --set) set_dir="$2"; shift 2 ;;
    *) photos+=("$1"); shift ;;
  esac
done
bin="$build/bin"
quality="$build/bench/retinex_quality"
[ -x "$quality" ] || { echo "build first: $quality is missing" >&2; exit 1; }
. bench/retinex_common.sh
if [ ${#photos[@]} -eq 0 ]; then
  set_dir="${set_dir:-$work/set}"
  make_photo_set "$set_dir"
  for entry in "${photo_set[@]}"; do photos+=("$set_dir/${entry%%=*}.bmp"); done
fi
[ "$gmic" = 1 ] && ! command -v gmic >/dev/null && install_packages gmic
[ -n "$shots" ] && mkdir -p "$shots"

echo "(load average at start: $(cut -d' ' -f1-3 /proc/loadavg))"
status=0
for photo in "${photos[@]}"; do
  name="$(basename "${photo%.*}")"
  "$bin/cnvrtim.exe" -fB -i "$photo" -o "$work/in.bmp"
  "$bin/retinexp.exe" -fB -i "$work/in.bmp" -o "$work/out.bmp" "${switches[@]}" -v
  "$bin/retinexp.exe" -fB -i "$work/out.bmp" -o "$work/again.bmp" "${switches[@]}" -v
  "$quality" "$name" "$work/in.bmp" "$work/out.bmp" || status=1
  "$quality" --again "$name, 2nd run" "$work/out.bmp" "$work/again.bmp" || status=1
  if [ "$gmic" = 1 ]; then
    gmic -v - "$work/in.bmp" retinex ,,,,5,20,240 -o "$work/gmic.bmp"
    # The peer's figures are for comparison; they do not make the bench fail.
    "$quality" "  G'MIC retinex" "$work/in.bmp" "$work/gmic.bmp" || true
  fi
  if [ -n "$shots" ] && convert -version >/dev/null 2>&1; then
    convert "$work/in.bmp" "$work/out.bmp" -resize 900x900 +append "$shots/$name.png"
  fi
done
echo "(load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
[ "$status" = 0 ] && echo "Every photograph passes." || echo "Some photographs fail."
exit "$status"
