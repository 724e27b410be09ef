#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window.
# Extra arguments go to the executable (for example --window 750x1334).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh play
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
APP=${APP:-zolvane}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  echo "run: no display, starting $APP under Xvfb"
  exec xvfb-run -a -s "-screen 0 1080x1920x24" "build/release/src/apps/$APP" "$@"
fi
exec "build/release/src/apps/$APP" "$@"
