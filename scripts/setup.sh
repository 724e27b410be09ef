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
  librsvg2-bin sox libsox-fmt-mp3 lame
  nodejs npm
  xvfb xauth xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm may come from outside Debian; only ask apt for them when neither is there.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ -f assets/package-lock.json ]; then
  stamp=assets/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ assets/package-lock.json -nt "$stamp" ]; then
    echo "setup: npm ci (assets)"
    (cd assets && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
