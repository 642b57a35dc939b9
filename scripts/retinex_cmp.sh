#!/usr/bin/env bash
# Compares the output of two builds of the Retinex tools byte for byte: the
# quality bench's photographs (see bench/retinex_common.sh), pictures of odd
# sizes cut from them, and every mode and switch set the application sends
# (see RetinexSettings::BuildCommandLine and the servo command line), on each
# vector path the engine's target_clones pick from: the processor's own, and
# under qemu-x86_64 (installed on demand) a processor with AVX2 but no AVX-512
# (-cpu max) and one with neither (-cpu qemu64). Prints one line a case and
# path, and a total; exits 1 when any output or report differs.
#
# Usage: scripts/retinex_cmp.sh [--set DIR] [--paths "native avx2 baseline"]
#                               [--photo-switches all|default] [--emulated-photos N]
#                               [--emulated-sizes "WxH..."] [--sizes "WxH..."|none]
#                               [-j N] BUILD_A BUILD_B
# A build is a build folder (with bin/) or a folder of the tools. --set keeps
# the photographs between runs. On the native path every picture takes every
# switch set (the photographs only the default one with --photo-switches
# default). The emulated paths run about a hundred times slower: there the
# odd sizes below 1000 pixels wide (or those given) take every switch set and
# the first N photographs (none unless asked) the default one. --sizes
# takes the odd sizes from the list below, or none of them.
set -euo pipefail
cd "$(dirname "$0")/.."

set_dir=""
paths="native avx2 baseline"
photo_switches=all
emulated_photos=0
emulated_sizes=""
only_sizes=""
jobs=1
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --set) set_dir="$2"; shift 2 ;;
    --paths) paths="$2"; shift 2 ;;
    --photo-switches) photo_switches="$2"; shift 2 ;;
    --emulated-photos) emulated_photos="$2"; shift 2 ;;
    --emulated-sizes) emulated_sizes="$2"; shift 2 ;;
    --sizes) only_sizes="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[ ${#builds[@]} -eq 2 ] || { sed -n 2,23p "$0" >&2; exit 2; }
tools_of() {
  if [ -x "$1/bin/retinexp.exe" ]; then echo "$(cd "$1/bin" && pwd)"
  elif [ -x "$1/retinexp.exe" ]; then echo "$(cd "$1" && pwd)"
  else echo "no retinexp.exe in $1 or $1/bin" >&2; exit 2; fi
}
bin_a="$(tools_of "${builds[0]}")"
bin_b="$(tools_of "${builds[1]}")"
. bench/retinex_common.sh
case " $paths " in *" avx2 "*|*" baseline "*) command -v qemu-x86_64 >/dev/null || install_packages qemu-user ;; esac

# The switch sets: NAME|TOOL|SWITCHES. The application's default record
# first (bench/retinex_common.sh), then each setting turned from it, then
# the scale lists a custom record can give, then everything at once.
scales="-N 3 -s 5.000000 20.000000 240.000000 -w 0.333333 0.333333 0.333333"
switch_sets=(
  "default|retinexp|${switches[*]}"
  "portrait|retinexp|-m -A0 -PP -S 0 -G 1.0 -T -X"
  "high-contrast|retinexp|-m -A0 -PC -S 0 -G 1.0 -T $scales -X"
  "wisdom|retinexp|-M -A0 -PS -S 0 -G 1.0 -T $scales -X"
  "auto-levels|retinexp|-m -A -PS -S 0 -G 1.0 -T $scales -X"
  "gain|retinexp|-m -A0 -g 250.000000 -PS -S 0 -G 1.0 -T $scales -X"
  "offset|retinexp|-m -A0 -go -0.200000 -PS -S 0 -G 1.0 -T $scales -X"
  "gain-offset|retinexp|-m -A0 -g 90.000000 -go -1.500000 -PS -S 0 -G 1.0 -T $scales -X"
  "no-colour-restoration|retinexp|-m -A0 -c -PS -S 0 -G 1.0 -T $scales -X"
  "negative|retinexp|-m -A0 -R -PS -S 0 -G 1.0 -T $scales -X"
  "quiet|retinexp|-m -A0 -PS -v -S 0 -G 1.0 -T $scales -X"
  "sharpen|retinexp|-m -A0 -PS -S 0.200000 -G 1.0 -T $scales -X"
  "gamma|retinexp|-m -A0 -PS -S 0 -G 1.400000 -T $scales -X"
  "no-edit-check|retinexp|-m -A0 -PS -S 0 -G 1.0 -t $scales -X"
  "no-white-balance|retinexp|-m -A0 -PS -S 0 -G 1.0 -T $scales -x"
  "black-balance|retinexp|-m -A0 -PS -S 0 -G 1.0 -T $scales -X -B"
  "fine-scales|retinexp|-m -A0 -PS -S 0 -G 1.0 -T -N 2 -s 10.000000 60.000000 -w 0.500000 0.500000 -X"
  "wide-scale|retinexp|-m -A0 -PS -S 0 -G 1.0 -T -N 1 -s 300.000000 -w 1.000000 -X"
  "negative-weight|retinexp|-m -A0 -PS -S 0 -G 1.0 -T -N 2 -s 5.000000 300.000000 -w 2.000000 -1.000000 -X"
  "negative-wide-weight|retinexp|-m -A0 -PC -S 0 -G 1.0 -T -N 3 -s 8.000000 80.000000 500.000000 -w 1.500000 0.200000 -0.700000 -X"
  "everything|retinexp|-M -A -g 120.000000 -go -0.900000 -c -R -PC -v -S 0.500000 -G 2.000000 -t -N 4 -s 3.000000 30.000000 120.000000 900.000000 -w 0.250000 0.250000 0.250000 0.250000 -x -B"
  "servo|servo|-PP"
)
# Odd sizes, WIDTHxHEIGHT, cut from the middle of two photographs made
# small (a sky with clouds and a kite; a saturated flower on black); the
# last two lie either side of the size from which the statistics pass
# samples every other row.
sizes=(1x1 1x40 3x3 3x40 15x17 16x16 17x15 255x40 256x41 257x40 529x301 1023x1024 1024x1024)
case "$only_sizes" in
  "") ;;
  none) sizes=() ;;
  *) read -r -a sizes <<<"$only_sizes" ;;
esac

set_dir="${set_dir:-$work/set}"
make_photo_set "$set_dir"
# The inputs are kept beside the photographs: they depend on nothing built.
inputs="$set_dir/inputs"
mkdir -p "$inputs"
photos=()
for entry in "${photo_set[@]}"; do
  name="${entry%%=*}"
  [ -f "$inputs/$name.bmp" ] || "$bin_a/cnvrtim.exe" -fB -i "$set_dir/$name.bmp" -o "$inputs/$name.bmp" >/dev/null
  photos+=("$name")
done
small=()
for source in kite-and-clouds flower-on-black; do
  for size in ${sizes[@]+"${sizes[@]}"}; do
    small+=("$source-$size")
    [ -f "$inputs/$source-$size.bmp" ] && continue
    [ -f "$work/$source-small.bmp" ] ||
      convert "$set_dir/$source.bmp" -resize '1300x1100!' -type TrueColor BMP3:"$work/$source-small.bmp"
    w="${size%x*}" h="${size#*x}"
    convert "$work/$source-small.bmp" -gravity center -crop "${w}x${h}+0+0" +repage -type TrueColor \
      BMP3:"$work/cut.bmp"
    "$bin_a/cnvrtim.exe" -fB -i "$work/cut.bmp" -o "$inputs/$source-$size.bmp" >/dev/null
  done
done

runner_of() {
  case "$1" in
    native) echo "" ;;
    avx2) echo "qemu-x86_64 -cpu max" ;;
    baseline) echo "qemu-x86_64 -cpu qemu64" ;;
    *) echo "unknown path $1 (native, avx2, baseline)" >&2; exit 2 ;;
  esac
}

# One line a run: PATH SET INPUT, for xargs.
list="$work/list"
: >"$list"
for path in $paths; do
  runner_of "$path" >/dev/null
  for set in "${switch_sets[@]}"; do
    set_name="${set%%|*}"
    for input in ${small[@]+"${small[@]}"}; do
      size="${input##*-}"
      if [ "$path" != native ]; then
        if [ -n "$emulated_sizes" ]; then
          case " $emulated_sizes " in *" $size "*) ;; *) continue ;; esac
        else
          [ "${size%x*}" -lt 1000 ] || continue
        fi
      fi
      echo "$path $set_name $input" >>"$list"
    done
    if [ "$path" = native ]; then
      [ "$photo_switches" = all ] || [ "$set_name" = default ] || continue
      for input in "${photos[@]}"; do echo "$path $set_name $input" >>"$list"; done
    elif [ "$set_name" = default ]; then
      for input in "${photos[@]:0:$emulated_photos}"; do echo "$path $set_name $input" >>"$list"; done
    fi
  done
done

# Runs one case with both builds: the picture and what the tool printed.
run_case() {
  local path="$1" set_name="$2" input="$3" set tool args side bin dir
  for set in "${switch_sets[@]}"; do [ "${set%%|*}" = "$set_name" ] && break; done
  tool="${set#*|}"; tool="${tool%%|*}"; args="${set##*|}"
  for side in a b; do
    [ $side = a ] && bin="$bin_a" || bin="$bin_b"
    dir="$work/out/$side/$path/$set_name"
    mkdir -p "$dir" "$work/home/$side-$path-$set_name-$input"
    # shellcheck disable=SC2086
    RETINEXHOME="$work/home/$side-$path-$set_name-$input" $(runner_of "$path") "$bin/$tool.exe" -fB \
      -i "$inputs/$input.bmp" -o "$dir/$input.bmp" $args >"$dir/$input.txt" 2>&1 || echo "exit $?" >>"$dir/$input.txt"
  done
  local a="$work/out/a/$path/$set_name/$input" b="$work/out/b/$path/$set_name/$input" verdict=same
  if ! cmp -s "$a.bmp" "$b.bmp"; then verdict="DIFFERS (picture)"
  elif ! cmp -s "$a.txt" "$b.txt"; then verdict="DIFFERS (report)"
  fi
  printf '%-9s %-22s %-32s %s\n' "$path" "$set_name" "$input" "$verdict"
}
export -f run_case runner_of
export work inputs bin_a bin_b
export switch_sets_text="$(printf '%s\n' "${switch_sets[@]}")"

echo "(comparing $bin_a against $bin_b; $(wc -l <"$list") cases)"
printf '%-9s %-22s %-32s %s\n' path switches input result
results="$work/results"
# Arrays do not pass through export: each run takes the sets from the text.
xargs -P "$jobs" -L 1 bash -c 'mapfile -t switch_sets <<<"$switch_sets_text"; run_case "$@"' _ <"$list" |
  tee "$results"
same=$(grep -c ' same$' "$results" || true)
total=$(wc -l <"$results")
echo "$same of $total outputs the same to the bit"
[ "$same" -eq "$total" ]
