#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer on) and runs each
# for FUZZ_SECONDS (default 60), all at once. Not part of the tests or CI.
#
#   fuzz/run_fuzz.sh [build-dir]
#
# Corpora stay in <build-dir>/corpus-*; crashes are written there as
# crash-* files and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DLUMENADE_FUZZ=ON -DLUMENADE_TESTS=OFF -DLUMENADE_BENCH=OFF \
  -DCMAKE_C_FLAGS="-O1 -g -fsanitize=fuzzer-no-link,address" \
  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=fuzzer-no-link,address" >/dev/null
cmake --build "$build" -j4 --target fuzz_tool_arguments fuzz_image_reader fuzz_document_open

images="$build/corpus-images"
documents="$build/corpus-documents"
arguments="$build/corpus-arguments"
mkdir -p "$images" "$documents" "$arguments"
# Seeds: one small image of each format, and the builders' command lines.
if convert -version >/dev/null 2>&1 && [ -z "$(ls -A "$images")" ]; then
  for f in bmp3:seed.bmp png:seed.png jpg:seed.jpg tif:seed.tif ppm:seed.ppm gif:seed.gif \
           pgm:seed.pgm pbm:seed.pbm xpm:seed.xpm; do
    convert -size 6x5 plasma:fractal "${f%%:*}:$images/${f#*:}"
  done
  convert -size 6x5 plasma:fractal -compress RLE bmp3:"$images/rle.bmp" || true
  convert -size 6x5 plasma:fractal -colors 16 -compress RLE bmp3:"$images/rle8.bmp" || true
  convert -size 6x5 plasma:fractal -interlace Plane jpg:"$images/progressive.jpg" || true
  convert -size 6x5 plasma:fractal -interlace GIF gif:"$images/interlaced.gif" || true
  convert -size 6x5 plasma:fractal -compress none ppm:"$images/plain.ppm" || true
fi
# The files found so far start both image corpora.
cp -n tests/data/fuzz/* "$images/" 2>/dev/null || true
[ -n "$(ls -A "$documents")" ] || cp "$images"/* "$documents/"
printf -- '-fB\n-i\n/tmp/LMS1\n-o\n/tmp/LMD1\n-u\n/tmp/LMP1' >"$arguments/file-mode"
printf -- '-g\n1.400\n-fT\n-i\nin.jpg\n-O\n/out' >"$arguments/gamma"
printf -- '-P\n-S\n480\n640\n-fB\n-i\na\n-o\nb' >"$arguments/resize"
printf -- '-fB\n-i\na\n-o\nb\n-g\n175.000000\n-go\n-0.575000\n-N\n3\n-s\n5\n20\n240' >"$arguments/retinex"

status=0
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
ASAN_OPTIONS=detect_leaks=1 "$build/bin/fuzz_image_reader" -max_total_time="$seconds" \
  -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$build/" "$images" >"$build/fuzz-images.log" 2>&1 &
p1=$!
ASAN_OPTIONS=detect_leaks=1 "$build/bin/fuzz_tool_arguments" -max_total_time="$seconds" \
  -max_len=4096 -artifact_prefix="$build/" "$arguments" >"$build/fuzz-arguments.log" 2>&1 &
p2=$!
ASAN_OPTIONS=detect_leaks=1 "$build/bin/fuzz_document_open" -max_total_time="$seconds" \
  -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$build/" "$documents" >"$build/fuzz-documents.log" 2>&1 &
p3=$!
wait $p1 || status=1
wait $p2 || status=1
wait $p3 || status=1
tail -n 3 "$build/fuzz-images.log" "$build/fuzz-arguments.log" "$build/fuzz-documents.log"
if [ $status -ne 0 ]; then
  echo "The fuzzers found a problem; see the logs and crash-* files in $build." >&2
fi
exit $status
