#!/usr/bin/env bash
# The quality figures of retinexp.exe with the application's default command
# line (what it gains: darkest fifth raised, local contrast, colourfulness;
# what it must not do: clipped pixels, visible parts gone black, amplified
# noise, halos, highlight hue shifts, lifted or tinted blacks, specks in
# smooth areas, bleached fog, pinned saturated colours, added casts, capped
# whites; see retinex_quality.cpp), for each photograph given: the first run,
# a second run on the result, the brightest region after three runs, and the
# portrait and high-contrast modes against scenic. The engine's own report
# (without -v) tells whether its already-edited check fired on each run.
# Without photographs, for the bench's own sets (see retinex_common.sh): the
# six upscaled with grain, and the photographs at native size as they are,
# with grain added, and as JPEG crops; made once into --set DIR. --native
# leaves the six out, --six the others. With --gmic also those of G'MIC's
# retinex. Optionally keeps before-and-after PNGs side by side in --shots DIR.
# Exits 1 when any photograph fails (after measuring them all).
#
# Usage: bench/retinex_quality.sh [--build DIR] [--gmic] [--shots DIR] [--set DIR] [--native|--six] [PHOTO...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
gmic=0
shots=""
set_dir=""
sets=both
photos=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --gmic) gmic=1; shift ;;
    --shots) shots="$2"; shift 2 ;;
    --set) set_dir="$2"; shift 2 ;;
    --native) sets=native; shift ;;
    --six) sets=six; shift ;;
    *) photos+=("$1"); shift ;;
  esac
done
bin="$build/bin"
quality="$build/bench/retinex_quality"
[ -x "$quality" ] || { echo "build first: $quality is missing" >&2; exit 1; }
. bench/retinex_common.sh
if [ ${#photos[@]} -eq 0 ]; then
  set_dir="${set_dir:-$work/set}"
  if [ "$sets" != native ]; then
    make_photo_set "$set_dir"
    for entry in "${photo_set[@]}"; do photos+=("$set_dir/${entry%%=*}.bmp"); done
  fi
  if [ "$sets" != six ]; then
    make_native_set "$set_dir"
    for entry in "${native_set[@]}"; do photos+=("$set_dir/${entry%%=*}.bmp"); done
    for entry in "${native_set[@]}"; do photos+=("$set_dir/${entry%%=*}+grain.bmp"); done
    for entry in "${crop_set[@]}"; do photos+=("$set_dir/${entry%%=*}.bmp"); done
  fi
fi
[ "$gmic" = 1 ] && ! command -v gmic >/dev/null && install_packages gmic
[ -n "$shots" ] && mkdir -p "$shots"

# Runs the engine on $1 into $2 with the switches that follow; prints "yes"
# when it said that the picture looks edited already, "no" otherwise.
run_engine() {
  local from="$1" to="$2"
  shift 2
  if "$bin/retinexp.exe" -fB -i "$from" -o "$to" "$@" | grep -q "looks enhanced already"; then
    echo yes
  else
    echo no
  fi
}

echo "(load average at start: $(cut -d' ' -f1-3 /proc/loadavg))"
start=$SECONDS
status=0
passed=0
failed=()
for photo in "${photos[@]}"; do
  name="$(basename "${photo%.*}")"
  "$bin/cnvrtim.exe" -fB -i "$photo" -o "$work/in.bmp"
  first="$(run_engine "$work/in.bmp" "$work/out.bmp" "${switches[@]}")"
  second="$(run_engine "$work/out.bmp" "$work/again.bmp" "${switches[@]}")"
  run_engine "$work/again.bmp" "$work/third.bmp" "${switches[@]}" >/dev/null
  run_engine "$work/in.bmp" "$work/portrait.bmp" "${portrait_switches[@]}" >/dev/null
  run_engine "$work/in.bmp" "$work/contrast.bmp" "${contrast_switches[@]}" >/dev/null
  if "$quality" "$name" "$work/in.bmp" "$work/out.bmp" --second "$work/again.bmp" --third "$work/third.bmp" \
      --portrait "$work/portrait.bmp" --contrast "$work/contrast.bmp" \
      --edited-first "$first" --edited-second "$second" --summary "$work/table"; then
    passed=$((passed + 1))
  else
    status=1
    failed+=("$name")
  fi
  if [ "$gmic" = 1 ]; then
    gmic -v - "$work/in.bmp" retinex ,,,,5,20,240 -o "$work/gmic.bmp"
    # The peer's figures are for comparison; they do not make the bench fail.
    "$quality" "  G'MIC retinex" "$work/in.bmp" "$work/gmic.bmp" || true
  fi
  if [ -n "$shots" ] && convert -version >/dev/null 2>&1; then
    convert "$work/in.bmp" "$work/out.bmp" -resize 900x900 +append "$shots/$name.png"
  fi
  rm -f "$work"/{in,out,again,third,portrait,contrast}.bmp
done
echo
echo "The main figures (targets in bench/retinex_quality.cpp; \"runs\": the brightest region less its surround"
echo "after each run and its change from the first run to the last, high-contrast's dark fifth and local over"
echo "scenic's, portrait's change and fine local over scenic's):"
printf '%-28s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %6s\n' photograph \
  dark local colour noise halo wide blackC specks dSpeck cast sky flat flatGr satLoc pinned blown change edited
printf '%-28s %7s %7s %7s %7s %7s %7s %7s %7s\n' "" lead1 lead2 lead3 fade hcDark hcLoc \
  ptChg ptFine
[ -f "$work/table" ] && cat "$work/table"
echo "(load average now: $(cut -d' ' -f1-3 /proc/loadavg); $((SECONDS - start)) s)"
echo "$passed of ${#photos[@]} photographs pass."
[ "$status" = 0 ] && echo "Every photograph passes." || echo "Some photographs fail: ${failed[*]}."
exit "$status"
