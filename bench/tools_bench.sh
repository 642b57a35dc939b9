#!/usr/bin/env bash
# Times every image tool program on a 12-megapixel photograph, BMP in and BMP
# out as the application runs them (whole process, through lmspawn.exe),
# beside ImageMagick's nearest equivalent, and prints the ratios.
#
#   bench/tools_bench.sh [build-dir] [photo]
#
# Without a photo, a 4000 x 3000 picture with photographic detail is made
# with ImageMagick. Each tool is timed in RUNS rounds (default 3); a round
# runs the tool, ImageMagick's equivalent and the plain conversion (cnvrtim)
# once each, in an order that turns from round to round, and each ratio is
# the median of the rounds' ratios (the times shown are medians too).
# Targets: every tool at least twice as fast as ImageMagick's equivalent, and
# none slower than three times the plain conversion; the script exits 1 when
# one is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
bin="$(cd "$build/bin" && pwd)"
runs="${RUNS:-3}"

if ! convert -version >/dev/null 2>&1; then
  echo "Installing ImageMagick for the comparison"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends imagemagick </dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export RETINEXHOME="$work"
mkdir -p "$work/maskdir"

photo="$work/photo.bmp"
if [ $# -ge 2 ]; then
  convert "$2" -resize 4000x3000! -depth 8 "bmp3:$photo"
else
  # Smooth shapes, fine texture and noise, like a real scene.
  convert -size 4000x3000 plasma:fractal -blur 0x2 \
    \( -size 4000x3000 xc: +noise Gaussian -colorspace Gray \) -compose overlay -composite \
    -depth 8 "bmp3:$photo"
fi

once() {  # wall time in seconds of one run of "$@"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "FAILED: $*" >&2; return 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

median() {  # of the numbers given
  printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}

ours() {  # tool, switches before the common part, switches after it
  local tool=$1 before=$2 after=$3
  # shellcheck disable=SC2086
  once "$bin/lmspawn.exe" "$bin/$tool.exe" $before -fB -i "$photo" -o "$work/out.bmp" -u "$work/progress" $after
}

theirs() {  # ImageMagick options
  # shellcheck disable=SC2086
  once convert "$photo" $1 "bmp3:$work/im.bmp"
}

# tool | own switches before | own switches after | ImageMagick equivalent
table=(
  "cnvrtim|||"
  "autolevels|||-contrast-stretch 0.5%x0.5%"
  "sblur|||-gaussian-blur 0x1"
  "median|||-median 3"
  "latinhib|||-edge 1"
  "sobel|||-edge 1"
  "gamma|-g 1.400||-gamma 1.4"
  "chisteq|||-equalize"
  "interp|-S 1500 2000||-resize 2000x1500!"
  "negative|||-negate"
  "reflectim|-V||-flip"
  "rgb2gs|||-colorspace Gray"
  "rotateim|-90||-rotate 90"
  "sharpen||-F 0.200|-unsharp 0x1+0.2"
)

printf '%-11s %8s %8s %9s %11s\n' tool ours "magick" "speed-up" "x cnvrtim"
fail=0
for row in "${table[@]}"; do
  IFS='|' read -r tool before after im <<<"$row"
  to=() tm=() tb=() speeds=() rels=()
  for ((round = 0; round < runs; round++)); do
    for ((k = 0; k < 3; k++)); do
      case $(((k + round) % 3)) in
        0) t=$(ours "$tool" "$before" "$after"); to+=("$t") ;;
        1) t=$(theirs "$im"); tm+=("$t") ;;
        2) t=$(ours cnvrtim "" ""); tb+=("$t") ;;
      esac
    done
    speeds+=("$(echo "scale=4; ${tm[-1]} / ${to[-1]}" | bc)")
    rels+=("$(echo "scale=4; ${to[-1]} / ${tb[-1]}" | bc)")
  done
  t=$(median "${to[@]}")
  rel=$(median "${rels[@]}")
  m=$(median "${tm[@]}")
  speed=$(median "${speeds[@]}")
  printf '%-11s %8.3f %8.3f %8.2fx %10.2fx\n' "$tool" "$t" "$m" "$speed" "$rel"
  if [ "$(echo "$speed < 2" | bc)" = 1 ] || [ "$(echo "$rel > 3" | bc)" = 1 ]; then fail=1; fi
done
if [ "$fail" = 0 ]; then echo "All targets met."; else echo "Some targets missed."; exit 1; fi
