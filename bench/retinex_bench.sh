#!/usr/bin/env bash
# Speed and memory of the Retinex engine, whole process, BMP in and BMP out as
# the application runs it (default scenic switches), beside G'MIC's retinex
# (scales 5, 20, 240), RawTherapee's Retinex (its Local Adjustments module,
# one spot over the whole picture; RawTherapee reads and writes no BMP, so it
# gets uncompressed 8-bit TIFF in and out) and cnvrtim.exe (the plain read and
# write), at 2, 12 and 24 megapixels. Prints the best of several runs (three
# times as many for the two quick programs), the ratios and the time per
# megapixel (linear growth keeps the time per extra megapixel flat).
#
# Usage: bench/retinex_bench.sh [--build DIR] [--runs N] [--no-gmic]
#                               [--no-rawtherapee] [PHOTO]
# PHOTO defaults to the dark forest of the quality bench's set (from Debian's
# wallpaper packages); packages the bench needs (gmic, rawtherapee,
# imagemagick, a wallpaper package) are installed with apt-get when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
runs=3
gmic=1
rawtherapee=1
photo=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --no-gmic) gmic=0; shift ;;
    --no-rawtherapee) rawtherapee=0; shift ;;
    *) photo="$1"; shift ;;
  esac
done
bin="$build/bin"
[ -x "$bin/retinexp.exe" ] || { echo "build first: $bin/retinexp.exe is missing" >&2; exit 1; }

need=()
convert -version >/dev/null 2>&1 || need+=(imagemagick)
[ "$gmic" = 1 ] && ! command -v gmic >/dev/null && need+=(gmic)
[ "$rawtherapee" = 1 ] && ! command -v rawtherapee-cli >/dev/null && need+=(rawtherapee)
default_photo=/usr/share/wallpapers/Path/contents/images/2560x1600.jpg
[ -z "$photo" ] && [ ! -f "$default_photo" ] && need+=(plasma-workspace-wallpapers)
. bench/retinex_common.sh
install_packages "${need[@]}"
photo="${photo:-$default_photo}"

# Best wall time (s) and its peak resident memory (KB) of a command, over
# $1 runs. The time is bash's own clock in microseconds: time(1) counts in
# hundredths, a fifth of the plain read and write at 12 megapixels.
measure() {
  local n=$1 best="" mem="" t m start end
  shift
  for ((i = 0; i < n; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
    end=$EPOCHREALTIME
    read -r m < "$work/time"
    t=$(awk "BEGIN{printf \"%.4f\", $end - $start}")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; mem=$m; fi
  done
  echo "$best $mem"
}

# RawTherapee's profile: Local Adjustments on, one rectangular spot reaching
# past every edge of the picture, its Retinex tool on at a moderate strength
# with the scope open to every colour. RawTherapee keeps its settings and
# cache in a home of its own here.
cat > "$work/retinex.pp3" <<'PP3'
[Version]
AppVersion=5.9
Version=349

[Locallab]
Enabled=true
Selspot=0
Name_0=whole picture
Isvisible_0=true
Shape_0=RECT
SpotMethod_0=norm
Loc_0=3000;3000;3000;3000;
CenterX_0=0
CenterY_0=0
Transit_0=100
Activ_0=true
Expreti_0=true
Complexreti_0=2
retinexMethod_0=high
Str_0=20
Sensih_0=100
PP3
mkdir -p "$work/rthome"

echo "(load average at start: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-6s %-12s %8s %10s %10s\n' MP program seconds "peak MB" "bytes/px"
declare -A T B
for size in 2 12 24; do
  # Same aspect as a 3:2 camera frame.
  w=$(awk "BEGIN{printf \"%d\", sqrt($size*1e6*1.5)}")
  h=$(awk "BEGIN{printf \"%d\", $size*1e6/$w}")
  in="$work/in$size.bmp"
  convert -limit memory 4GiB "$photo" -resize "${w}x${h}!" -type TrueColor BMP3:"$in"
  px=$((w * h))
  [ "$rawtherapee" = 1 ] && convert "$in" -compress none "$work/in$size.tif"
  for prog in retinexp cnvrtim gmic rawtherapee; do
    case $prog in
      retinexp) cmd=("$bin/retinexp.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress" "${switches[@]}") ;;
      cnvrtim) [ -x "$bin/cnvrtim.exe" ] || continue
               cmd=("$bin/cnvrtim.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress") ;;
      gmic) [ "$gmic" = 1 ] || continue
            cmd=(gmic -v - "$in" retinex ,,,,5,20,240 -o "$work/out.bmp") ;;
      rawtherapee) [ "$rawtherapee" = 1 ] || continue
                   cmd=(env HOME="$work/rthome" rawtherapee-cli -q -Y -t -b8 -p "$work/retinex.pp3"
                        -o "$work/out.tif" -c "$work/in$size.tif") ;;
    esac
    : > "$work/progress"
    # The quick programs get more runs: on a shared machine one disturbed run
    # in three is common.
    n=$runs
    case $prog in retinexp|cnvrtim) n=$((3 * runs)) ;; esac
    read -r t m < <(measure "$n" "${cmd[@]}")
    T[$prog$size]=$t
    B[$prog$size]=$(awk "BEGIN{print $m*1024/$px}")
    printf '%-6s %-12s %8.3f %10.0f %10.1f\n' "$size" "$prog" "$t" "$((m / 1024))" "${B[$prog$size]}"
  done
done

echo
t=${T[retinexp12]}
[ -n "${T[gmic12]:-}" ] && awk "BEGIN{printf \"12 MP: G'MIC retinex / retinexp.exe = %.1f (target >= 10)\n\", ${T[gmic12]}/$t}"
[ -n "${T[rawtherapee12]:-}" ] && awk "BEGIN{printf \"12 MP: RawTherapee Retinex / retinexp.exe = %.1f (target >= 5)\n\", ${T[rawtherapee12]}/$t}"
[ -n "${T[cnvrtim12]:-}" ] && awk "BEGIN{printf \"12 MP: retinexp.exe / cnvrtim.exe = %.2f (target <= 4)\n\", $t/${T[cnvrtim12]}}"
awk "BEGIN{printf \"retinexp.exe peak memory at 12 and 24 MP: %.1f %.1f bytes/px (target <= 32)\n\", ${B[retinexp12]}, ${B[retinexp24]}}"
awk "BEGIN{printf \"retinexp.exe seconds per MP at 2, 12, 24 MP: %.3f %.3f %.3f\n\", ${T[retinexp2]}/2, ${T[retinexp12]}/12, ${T[retinexp24]}/24}"
awk "BEGIN{printf \"retinexp.exe seconds per extra MP from 2 to 12 and from 12 to 24 MP: %.3f %.3f\n\", (${T[retinexp12]}-${T[retinexp2]})/10, (${T[retinexp24]}-${T[retinexp12]})/12}"
echo "(load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
