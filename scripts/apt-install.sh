#!/usr/bin/env bash
# Installs with apt-get those of the named Debian packages that are not installed yet.
# Usage: apt-install.sh LABEL PACKAGE... (LABEL prefixes what it prints).
#
# Node.js: the project needs Node 18 or newer (Debian 12's nodejs is 18.20) with npm. A node
# already on the PATH that is new enough, with its npm, is used as it is (Debian's nodejs and npm
# are then not asked for); an older one is reported and Debian's are installed.
#
# As a normal user apt-get runs through sudo. A sudo that needs a password asks for it on the
# terminal; with no terminal to ask on, the script stops and prints what to run as root.
set -euo pipefail
label=$1
shift
NODE_MIN=18
node_major() { node --version 2>/dev/null | sed -n 's/^v\([0-9]*\)\..*/\1/p'; }
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
wants_node=0
for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] && wants_node=1; done
if ((wants_node)) && command -v node >/dev/null && command -v npm >/dev/null; then
  major=$(node_major)
  if [ -n "$major" ] && ((major >= NODE_MIN)); then
    filtered=()
    for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
    missing=("${filtered[@]}")
  else
    echo "$label: $(command -v node) is Node $(node --version 2>/dev/null || echo '(unknown)'); Node $NODE_MIN or newer is needed: installing Debian's nodejs and npm"
  fi
fi

if ((${#missing[@]})); then
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "$label: these Debian packages are missing and there is no sudo to install them:" >&2
      echo "$label: as root, run:  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    if ! sudo -n true 2>/dev/null; then
      # sudo asks on the terminal. Nothing here may put it in a background process group (as
      # timeout(1) does to its command): the prompt would stop it.
      if ! { : </dev/tty; } 2>/dev/null; then
        echo "$label: these Debian packages are missing: ${missing[*]}" >&2
        echo "$label: sudo needs a password and there is no terminal to ask on; as root, run:" >&2
        echo "$label:   apt-get update && apt-get install ${missing[*]}" >&2
        exit 1
      fi
      echo "$label: installing Debian packages with sudo (it may ask for your password)"
    fi
    SUDO=(sudo env DEBIAN_FRONTEND=noninteractive)
  else
    SUDO=(env DEBIAN_FRONTEND=noninteractive)
  fi
  echo "$label: installing ${missing[*]}"
  # The time limits apply to apt-get only, inside sudo, in the foreground.
  "${SUDO[@]}" timeout --foreground 600 apt-get update -qq || true
  "${SUDO[@]}" timeout --foreground 1800 apt-get install -y --no-install-recommends \
    -o Acquire::Retries=3 -o Acquire::http::Timeout=60 -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# Whatever node there is now must be new enough.
for p in "$@"; do
  if [ "$p" = nodejs ]; then
    major=$(node_major)
    if [ -z "$major" ] || ((major < NODE_MIN)); then
      echo "$label: Node $NODE_MIN or newer is needed; $(command -v node || echo 'no node') is $(node --version 2>/dev/null || echo 'missing')." >&2
      echo "$label: put a newer node first on the PATH, or remove the old one so that Debian's /usr/bin/node is used." >&2
      exit 1
    fi
    break
  fi
done
