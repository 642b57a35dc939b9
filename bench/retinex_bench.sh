#!/usr/bin/env bash
# Speed and memory of the Retinex engine, whole process, BMP in and BMP out as
# the application runs it (default scenic switches), beside G'MIC's retinex
# (scales 5, 20, 240) and cnvrtim.exe (the plain read and write), at 2, 12 and
# 24 megapixels. Prints the best of several runs, the ratios and the time per
# megapixel (linear growth keeps it flat).
#
# Usage: bench/retinex_bench.sh [--build DIR] [--runs N] [--no-gmic] [PHOTO]
# PHOTO defaults to a photograph from Debian's wallpaper packages; packages
# the bench needs (gmic, imagemagick, a wallpaper package) are installed with
# apt-get when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
runs=3
gmic=1
photo=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --no-gmic) gmic=0; shift ;;
    *) photo="$1"; shift ;;
  esac
done
bin="$build/bin"
[ -x "$bin/retinexp.exe" ] || { echo "build first: $bin/retinexp.exe is missing" >&2; exit 1; }

need=()
command -v convert >/dev/null || need+=(imagemagick)
[ "$gmic" = 1 ] && ! command -v gmic >/dev/null && need+=(gmic)
default_photo=/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
[ -z "$photo" ] && [ ! -f "$default_photo" ] && need+=(ukui-wallpapers)
. bench/retinex_common.sh
install_packages "${need[@]}"
photo="${photo:-$default_photo}"

# Best wall time (s) and its peak resident memory (KB) of a command.
measure() {
  local best="" mem="" t m
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
    read -r t m < "$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; mem=$m; fi
  done
  echo "$best $mem"
}

printf '%-6s %-10s %8s %10s %10s\n' MP program seconds "peak MB" "bytes/px"
declare -A T
for size in 2 12 24; do
  # Same aspect as a 3:2 camera frame.
  w=$(awk "BEGIN{printf \"%d\", sqrt($size*1e6*1.5)}")
  h=$(awk "BEGIN{printf \"%d\", $size*1e6/$w}")
  in="$work/in$size.bmp"
  convert -limit memory 4GiB "$photo" -resize "${w}x${h}!" -type TrueColor BMP3:"$in"
  px=$((w * h))
  for prog in retinexp cnvrtim gmic; do
    case $prog in
      retinexp) cmd=("$bin/retinexp.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress" "${switches[@]}") ;;
      cnvrtim) [ -x "$bin/cnvrtim.exe" ] || continue
               cmd=("$bin/cnvrtim.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress") ;;
      gmic) [ "$gmic" = 1 ] || continue
            cmd=(gmic -v - "$in" retinex ,,,,5,20,240 -o "$work/out.bmp") ;;
    esac
    : > "$work/progress"
    read -r t m < <(measure "${cmd[@]}")
    T[$prog$size]=$t
    printf '%-6s %-10s %8.2f %10.0f %10.1f\n' "$size" "$prog" "$t" "$((m / 1024))" "$(awk "BEGIN{print $m*1024/$px}")"
  done
done

echo
t=${T[retinexp12]}
[ -n "${T[gmic12]:-}" ] && awk "BEGIN{printf \"12 MP: G'MIC retinex / retinexp.exe = %.1f (target >= 10)\n\", ${T[gmic12]}/$t}"
[ -n "${T[cnvrtim12]:-}" ] && awk "BEGIN{printf \"12 MP: retinexp.exe / cnvrtim.exe = %.2f (target <= 4)\n\", $t/${T[cnvrtim12]}}"
awk "BEGIN{printf \"retinexp.exe seconds per MP at 2, 12, 24 MP: %.3f %.3f %.3f\n\", ${T[retinexp2]}/2, ${T[retinexp12]}/12, ${T[retinexp24]}/24}"
echo "(load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
