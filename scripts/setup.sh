#!/usr/bin/env bash
# Installs what Lumenade needs to build and test on Debian 12, then configures
# and builds it. Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config git
  libwxgtk3.2-dev libtiff-dev libjpeg-dev libcairo2-dev libexiv2-dev
  libopencv-core-dev libopencv-imgproc-dev
  # the GUI tests fail on GTK's complaints, caught through GLib's log
  libglib2.0-dev
  libgtest-dev googletest
  xvfb xauth xfonts-base fonts-dejavu-core
  # for the image-reading tests under a memory checker
  valgrind
  # for the test of window placement under a real window manager
  openbox
)

# One query for all of them: a query each took seconds on a busy machine,
# and the test command sets up twice.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true; } |
  awk '$1 == "ii" { printf "%s ", $2 }')"
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

build_dir="${1:-build}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B "$build_dir" "$@"
cmake --build "$build_dir" -j "$jobs"
