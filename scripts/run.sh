#!/usr/bin/env bash
# Sets up and builds Lumenade, then starts it with any image files given.
# Usage: scripts/run.sh [image files...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
files=()
for f in "$@"; do files+=("$(realpath -- "$f")"); done
"$here/scripts/setup.sh" "$here/build" >&2
exec "$here/build/bin/lumenade" "${files[@]}"
