#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors under
# AddressSanitizer and UndefinedBehaviorSanitizer, builds the browser build, runs every test,
# then runs each fuzz target for a short fixed number of runs from its corpus (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
# The browser build, tested in headless Chromium by the suite (ZV_BROWSER_TESTS=0 leaves it out).
BROWSER=${ZV_BROWSER_TESTS:-1}
if [ "$BROWSER" != 0 ]; then
  ZV_WEB_JOBS=${ZV_WEB_JOBS:-$(nproc)} ./scripts/build-web.sh
  BROWSER=ON
else
  BROWSER=OFF
fi
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DZV_TESTS=ON -DZV_SANITIZE=ON -DZV_WERROR=ON \
  -DZV_BROWSER_TESTS="$BROWSER" >/dev/null
cmake --build build/test -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The suite runs headless wherever it is started: the GPU test brings its own X server
# (render_gpu_xvfb), and a desktop's display would only add its driver's leaks to the others.
unset DISPLAY WAYLAND_DISPLAY
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Leaks in other projects' libraries (see the file) are not ours to fix.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt}
# A test that hangs fails after ten minutes instead of holding the run.
ctest --test-dir build/test --output-on-failure --timeout 600 -j"$(nproc)" "$@"
JOBS=$(nproc) ./scripts/fuzz.sh
