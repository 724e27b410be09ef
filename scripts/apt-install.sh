#!/usr/bin/env bash
# Installs with apt-get those of the named Debian packages that are not installed yet.
# Usage: apt-install.sh LABEL PACKAGE... (LABEL prefixes what it prints).
# Node and npm may come from outside Debian: apt is asked for them only when neither is there.
set -euo pipefail
label=$1
shift
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
((${#missing[@]})) || exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "$label: installing ${missing[*]}"
timeout 600 $SUDO apt-get update -qq || true
DEBIAN_FRONTEND=noninteractive timeout 1800 $SUDO apt-get install -y --no-install-recommends \
  -o Acquire::Retries=3 -o Acquire::http::Timeout=60 -o DPkg::Lock::Timeout=600 "${missing[@]}"
