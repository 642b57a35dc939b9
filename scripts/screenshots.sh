#!/usr/bin/env bash
# Writes pictures of the program's windows, for a person to look at, into a
# folder: a photograph at auto-zoom and at 800% with a selection, the Curves
# and Levels dialogs, a batch window and a real tool's progress window (see
# scripts/screenshots.cpp). Builds what it needs first; runs under a display
# of its own, in a private home. Needs ImageMagick's "import".
#
#   scripts/screenshots.sh FOLDER [PHOTO]
#
# LUMENADE_BUILD_DIR names the build (default: build); LUMENADE_SHOT_PAGE
# the batch window's tool page and LUMENADE_SHOT_CENTRE ("fx,fy") the point
# of the photograph the 800% view centres on.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 FOLDER [PHOTO]" >&2
  exit 2
fi
out=$(realpath -m "$1")
photo=()
[ $# -lt 2 ] || photo=("$(realpath "$2")")
command -v import >/dev/null || { echo "screenshots need ImageMagick's import" >&2; exit 1; }
cd "$(dirname "$0")/.."
build=${LUMENADE_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || scripts/setup.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --build "$build" -j "$jobs"
cmake --build "$build" -j "$jobs" --target lumenade_screenshots
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  "$build/tests/lumenade_screenshots" "$out" "${photo[@]}" </dev/null
