#!/usr/bin/env bash
# Installs what a new Debian machine lacks to build, run and test the game:
# Debian packages with apt-get, the pinned asset packages with npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libssl-dev libutf8proc-dev libpugixml-dev libbox2d-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14
  librsvg2-bin sox libsox-fmt-mp3 lame
  nodejs npm
  xvfb xauth xdotool
  desktop-file-utils appstream
)

./scripts/apt-install.sh setup "${PACKAGES[@]}"

# npm can stall on a download without ever timing out, so every attempt has a
# hard limit and a stalled one is tried again; the cache is used when it has
# the pinned versions.
npm_ci() {
  local attempt
  for attempt in 1 2 3; do
    if timeout --kill-after=15 300 npm ci --prefer-offline --no-audit --no-fund --loglevel=error \
        --fetch-timeout=60000 --fetch-retries=3; then
      return 0
    fi
    echo "setup: npm ci attempt $attempt failed or stalled" >&2
    rm -rf node_modules
  done
  echo "setup: npm ci failed three times; the asset packages are missing" >&2
  return 1
}

# The asset packages, and the browser tests' DevTools-protocol driver (playwright-core, which
# drives the installed Chromium and downloads no browser).
for dir in assets tests/web; do
  if [ -f "$dir/package-lock.json" ]; then
    stamp=$dir/node_modules/.package-lock.json
    if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
      echo "setup: npm ci ($dir)"
      (cd "$dir" && npm_ci)
    fi
  fi
done
