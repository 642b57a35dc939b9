#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a normal build, then one with
# AddressSanitizer and UBSan. GUI tests run under a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc 2>/dev/null || echo 2)"

# Every test runs once: a test that fails on a busy machine has a fault of
# its own or finds one, and is fixed rather than retried.
run_tests() {
  local dir="$1"
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 </dev/null
}

scripts/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build

# GTK and fontconfig keep caches for the life of the process: leak reports
# from them say nothing about our code, so leak checking is left to the
# display-free tests and tools.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMENADE_SANITIZE=ON -DLUMENADE_BENCH=OFF
run_tests build-asan
echo "All tests passed in both configurations."
