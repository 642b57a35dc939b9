#!/usr/bin/env bash
# Speed and memory of the Retinex engine, whole process, BMP in and BMP out as
# the application runs it (default scenic switches), beside G'MIC's retinex
# (scales 5, 20, 240), RawTherapee's Retinex (its Local Adjustments module,
# one spot over the whole picture; RawTherapee reads and writes no BMP, so it
# gets uncompressed 8-bit TIFF in and out) and cnvrtim.exe (the plain read and
# write), at 2, 12 and 24 megapixels. Prints the best of several runs (three
# times as many for the two quick programs), the ratios and the time per
# megapixel (linear growth keeps the time per extra megapixel flat). At 12
# megapixels retinexp.exe and cnvrtim.exe also run on two cores (both pinned
# with taskset to the same two CPUs where the machine has more), the figure
# the speed target is set on; the script fails when a target is missed.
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
# The two CPUs for the two-core runs: the last two this process may use.
pin=$(awk '/^Cpus_allowed_list/ {
  n = split($2, parts, ",")
  for (i = 1; i <= n; ++i) {
    m = split(parts[i], r, "-")
    for (c = r[1]; c <= (m > 1 ? r[2] : r[1]); ++c) cpu[k++] = c
  }
  if (k > 2) print cpu[k - 2] "," cpu[k - 1]
}' /proc/self/status)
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

# Wall time (s) and peak resident memory (KB) of one run of a command. The
# time is bash's own clock in microseconds: time(1) counts in hundredths, a
# fifth of the plain read and write at 12 megapixels.
measure() {
  local start end m
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
  end=$EPOCHREALTIME
  read -r m < "$work/time"
  awk "BEGIN{printf \"%.4f %d\n\", $end - $start, $m}"
}

# The median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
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
printf '%-6s %-16s %8s %10s %10s\n' MP program seconds "peak MB" "bytes/px"
progs=(retinexp)
[ -x "$bin/cnvrtim.exe" ] && progs+=(cnvrtim)
[ "$gmic" = 1 ] && progs+=(gmic)
[ "$rawtherapee" = 1 ] && progs+=(rawtherapee)
declare -A T B R
for size in 2 12 24; do
  # Same aspect as a 3:2 camera frame.
  w=$(awk "BEGIN{printf \"%d\", sqrt($size*1e6*1.5)}")
  h=$(awk "BEGIN{printf \"%d\", $size*1e6/$w}")
  in="$work/in$size.bmp"
  convert -limit memory 4GiB "$photo" -resize "${w}x${h}!" -type TrueColor BMP3:"$in"
  px=$((w * h))
  [ "$rawtherapee" = 1 ] && convert "$in" -compress none "$work/in$size.tif"
  declare -A times=() peak=()
  # At 12 megapixels, the two quick ones on two cores too ("2 cores").
  sized=("${progs[@]}")
  if [ "$size" = 12 ]; then
    sized+=(retinexp2)
    [ -x "$bin/cnvrtim.exe" ] && sized+=(cnvrtim2)
  fi
  for ((round = 0; round < runs; round++)); do
    for ((k = 0; k < ${#sized[@]}; k++)); do
      prog=${sized[$(((k + round) % ${#sized[@]}))]}
      case $prog in
        retinexp) cmd=("$bin/retinexp.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress" "${switches[@]}") ;;
        cnvrtim) cmd=("$bin/cnvrtim.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress") ;;
        retinexp2|cnvrtim2)
          cmd=("$bin/${prog%2}.exe" -fB -i "$in" -o "$work/out.bmp" -u "$work/progress")
          [ "${prog%2}" = retinexp ] && cmd+=("${switches[@]}")
          [ -n "$pin" ] && cmd=(taskset -c "$pin" "${cmd[@]}") ;;
        gmic) cmd=(gmic -v - "$in" retinex ,,,,5,20,240 -o "$work/out.bmp") ;;
        rawtherapee) cmd=(env HOME="$work/rthome" rawtherapee-cli -q -Y -t -b8 -p "$work/retinex.pp3"
                          -o "$work/out.tif" -c "$work/in$size.tif") ;;
      esac
      : > "$work/progress"
      read -r t m < <(measure "${cmd[@]}")
      times[$prog$round]=$t
      if [ "${peak[$prog]:-0}" -lt "$m" ]; then peak[$prog]=$m; fi
    done
  done
  for prog in "${sized[@]}"; do
    list=()
    for ((round = 0; round < runs; round++)); do list+=("${times[$prog$round]}"); done
    T[$prog$size]=$(median "${list[@]}")
    B[$prog$size]=$(awk "BEGIN{print ${peak[$prog]}*1024/$px}")
    name=$prog
    [ "${prog%2}" != "$prog" ] && name="${prog%2} 2 cores"
    printf '%-6s %-16s %8.3f %10.0f %10.1f\n' "$size" "$name" "${T[$prog$size]}" "$((peak[$prog] / 1024))" "${B[$prog$size]}"
  done
  # Each ratio from the runs of one round.
  for pair in "gmic retinexp" "rawtherapee retinexp" "retinexp cnvrtim" "retinexp2 cnvrtim2"; do
    read -r a b <<<"$pair"
    [ -n "${times[${a}0]:-}" ] && [ -n "${times[${b}0]:-}" ] || continue
    list=()
    for ((round = 0; round < runs; round++)); do
      list+=("$(awk "BEGIN{print ${times[$a$round]}/${times[$b$round]}}")")
    done
    R[$a$b$size]=$(median "${list[@]}")
  done
  unset times peak
done

echo
fail=0
# Prints a ratio against its target and counts a miss. Args: text value op limit.
check() {
  local ok
  ok=$(awk "BEGIN{print ($2 $3 $4) ? 1 : 0}")
  printf '%s = %.2f (target %s %s)%s\n' "$1" "$2" "$3" "$4" "$([ "$ok" = 1 ] || echo '  MISSED')"
  if [ "$ok" != 1 ]; then fail=1; fi
}
[ -n "${R[gmicretinexp12]:-}" ] && check "12 MP: G'MIC retinex / retinexp.exe" "${R[gmicretinexp12]}" '>=' 10
[ -n "${R[rawtherapeeretinexp12]:-}" ] && check "12 MP: RawTherapee Retinex / retinexp.exe" "${R[rawtherapeeretinexp12]}" '>=' 5
[ -n "${R[retinexpcnvrtim12]:-}" ] && check "12 MP: retinexp.exe / cnvrtim.exe, all cores" "${R[retinexpcnvrtim12]}" '<=' 4
[ -n "${R[retinexp2cnvrtim212]:-}" ] &&
  check "12 MP: retinexp.exe / cnvrtim.exe, 2 cores${pin:+ (CPUs $pin)}" "${R[retinexp2cnvrtim212]}" '<=' 4
check "retinexp.exe peak memory at 12 MP, bytes/px" "${B[retinexp12]}" '<=' 32
check "retinexp.exe peak memory at 24 MP, bytes/px" "${B[retinexp24]}" '<=' 32
awk "BEGIN{printf \"retinexp.exe seconds per MP at 2, 12, 24 MP: %.3f %.3f %.3f\n\", ${T[retinexp2]}/2, ${T[retinexp12]}/12, ${T[retinexp24]}/24}"
awk "BEGIN{printf \"retinexp.exe seconds per extra MP from 2 to 12 and from 12 to 24 MP: %.3f %.3f\n\", (${T[retinexp12]}-${T[retinexp2]})/10, (${T[retinexp24]}-${T[retinexp12]})/12}"
echo "(load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$fail"
