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
# --jobs N measures N photographs at a time (the figures do not depend on
# it). Exits 1 when any photograph fails (after measuring them all).
#
# Usage: bench/retinex_quality.sh [--build DIR] [--gmic] [--shots DIR] [--set DIR] [--native|--six] [--jobs N] [PHOTO...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
gmic=0
shots=""
set_dir=""
sets=both
photos=()
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --gmic) gmic=1; shift ;;
    --shots) shots="$2"; shift 2 ;;
    --set) set_dir="$2"; shift 2 ;;
    --native) sets=native; shift ;;
    --six) sets=six; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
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

# Measures one photograph in its own folder $2 (a number, for the order):
# the engine's runs, the figures (to $2/log, the table rows to $2/table) and
# a "pass" or "fail" in $2/verdict.
measure_photo() {
  local photo="$1" dir="$2" name first second verdict=fail
  name="$(basename "${photo%.*}")"
  mkdir -p "$dir"
  {
    "$bin/cnvrtim.exe" -fB -i "$photo" -o "$dir/in.bmp"
    first="$(run_engine "$dir/in.bmp" "$dir/out.bmp" "${switches[@]}")"
    second="$(run_engine "$dir/out.bmp" "$dir/again.bmp" "${switches[@]}")"
    run_engine "$dir/again.bmp" "$dir/third.bmp" "${switches[@]}" >/dev/null
    run_engine "$dir/in.bmp" "$dir/portrait.bmp" "${portrait_switches[@]}" >/dev/null
    run_engine "$dir/in.bmp" "$dir/contrast.bmp" "${contrast_switches[@]}" >/dev/null
    if "$quality" "$name" "$dir/in.bmp" "$dir/out.bmp" --second "$dir/again.bmp" --third "$dir/third.bmp" \
        --portrait "$dir/portrait.bmp" --contrast "$dir/contrast.bmp" \
        --edited-first "$first" --edited-second "$second" --summary "$dir/table"; then
      verdict=pass
    fi
    if [ "$gmic" = 1 ]; then
      gmic -v - "$dir/in.bmp" retinex ,,,,5,20,240 -o "$dir/gmic.bmp"
      # The peer's figures are for comparison; they do not make the bench fail.
      "$quality" "  G'MIC retinex" "$dir/in.bmp" "$dir/gmic.bmp" || true
    fi
    if [ -n "$shots" ] && convert -version >/dev/null 2>&1; then
      convert "$dir/in.bmp" "$dir/out.bmp" -resize 900x900 +append "$shots/$name.png"
    fi
  } >"$dir/log" 2>&1
  echo "$verdict" >"$dir/verdict"
  rm -f "$dir"/*.bmp
}

echo "(load average at start: $(cut -d' ' -f1-3 /proc/loadavg); $jobs at a time)"
start=$SECONDS
index=0
for photo in "${photos[@]}"; do
  index=$((index + 1))
  if [ "$jobs" -le 1 ]; then
    measure_photo "$photo" "$work/p$index"
  else
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    measure_photo "$photo" "$work/p$index" &
  fi
done
wait
# Everything in the order given, whatever order the runs ended in.
status=0
passed=0
failed=()
index=0
for photo in "${photos[@]}"; do
  index=$((index + 1))
  cat "$work/p$index/log"
  [ -f "$work/p$index/table" ] && cat "$work/p$index/table" >>"$work/table"
  if [ "$(cat "$work/p$index/verdict" 2>/dev/null)" = pass ]; then
    passed=$((passed + 1))
  else
    status=1
    failed+=("$(basename "${photo%.*}")")
  fi
done
echo
echo "The main figures (targets in bench/retinex_quality.cpp; changes are after less before; \"runs\": the"
echo "brightest region less its surround after each run and its change from the first run to the last,"
echo "high-contrast's dark fifth and local over scenic's, portrait's change and fine local over scenic's):"
printf '%-28s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %6s\n' photograph \
  dark local colour noise halo wide blackC specks dSpeck cast sky flat flatGr satLoc pinned blown change edited
printf '%-28s %7s %7s %7s %7s %7s %7s %7s %7s\n' "" lead1 lead2 lead3 fade hcDark hcLoc \
  ptChg ptFine
[ -f "$work/table" ] && cat "$work/table"
echo "(load average now: $(cut -d' ' -f1-3 /proc/loadavg); $((SECONDS - start)) s)"
echo "$passed of ${#photos[@]} photographs pass."
[ "$status" = 0 ] && echo "Every photograph passes." || echo "Some photographs fail: ${failed[*]}."
exit "$status"
