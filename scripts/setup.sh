#!/usr/bin/env bash
# Installs what a new Debian machine lacks, with apt-get (through sudo when not root) and npm ci.
#   setup.sh play   what building and playing need: compilers, CMake, the libraries, the tools
#                   that render the artwork and sounds, Node with the pinned asset packages
#   setup.sh        (or setup.sh test) all that and what testing needs: GoogleTest, Google
#                   Benchmark, clang with libFuzzer, clang-format, Xvfb, the validators of the
#                   desktop files, the packaging tools, and (unless ZV_BROWSER_TESTS=0) the
#                   browser test's driver
set -euo pipefail
cd "$(dirname "$0")/.."
MODE=${1:-test}

PLAY=(
  build-essential cmake pkg-config git ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libssl-dev libutf8proc-dev libpugixml-dev libbox2d-dev
  librsvg2-bin sox libsox-fmt-mp3 lame
  nodejs npm
)
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14
  xvfb xauth xdotool
  desktop-file-utils appstream
  dpkg-dev file lintian
)
case $MODE in
  play) PACKAGES=("${PLAY[@]}") ;;
  test) PACKAGES=("${PLAY[@]}" "${TEST[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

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
  echo "setup: npm ci failed three times; the packages of $PWD are missing" >&2
  return 1
}

# The asset packages, and for the browser test its DevTools-protocol driver (playwright-core,
# which drives the installed Chromium and downloads no browser).
DIRS=(assets)
[ "$MODE" = test ] && [ "${ZV_BROWSER_TESTS:-1}" != 0 ] && DIRS+=(tests/web)
for dir in "${DIRS[@]}"; do
  if [ -f "$dir/package-lock.json" ]; then
    stamp=$dir/node_modules/.package-lock.json
    if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
      echo "setup: npm ci ($dir)"
      (cd "$dir" && npm_ci)
    fi
  fi
done
