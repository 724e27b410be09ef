#!/usr/bin/env bash
# Tries the README's two set-up commands the way a newcomer meets them: on new minimal Debian 12
# (bookworm) roots made with debootstrap, one where root runs them and one where a normal user
# with sudo does. Each root gets a clone of this repository's committed state (HEAD of the
# current branch; uncommitted changes are not in it). In each root:
#   1. ./scripts/run.sh on an Xvfb display, F12 pressed once the window shows, the game ended
#      with SIGTERM (what a window manager's close does through SDL); the F12 picture is copied out;
#   2. ./scripts/test.sh (the whole suite, the browser build and test, the fuzz runs);
# and in the user's root afterwards, with sudo asking for a password as Debian's default does:
#   3. apt-install.sh with no terminal: it must stop at once and say what to run as root;
#   4. apt-install.sh on a terminal, the password typed: it must ask and install.
# Each step's time and result is printed, and a table at the end. Needs root (debootstrap,
# chroot, mounts); the roots take about 10 GB each under FRESH_DIR.
#
# Environment: FRESH_DIR (default /var/tmp/zolvane-fresh), FRESH_WHO (default "root user"; the
# roots run in parallel), FRESH_JOBS (cores each root's builds use, default 4), FRESH_KEEP=1
# keeps the roots afterwards (they are kept anyway when a step failed), FRESH_MIRROR (default:
# the machine's own Debian mirror from its apt sources), FRESH_REUSE=1 runs the steps again in
# the kept roots of the last run with their clones moved on to the current commit (quick, for
# trying a fix; not a check from nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
REPO=$PWD
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (debootstrap, chroot and mounts): run  sudo $0" >&2
  exit 1
fi
DIR=${FRESH_DIR:-/var/tmp/zolvane-fresh}
WHO=${FRESH_WHO:-root user}
JOBS=${FRESH_JOBS:-4}
PASSWORD=fresh-check-password
./scripts/apt-install.sh fresh-check debootstrap xvfb xauth xdotool

# The machine's own Debian mirror: the first "deb" URI of its apt sources.
mirror() {
  local uri
  uri=$(grep -hs -A3 '^Types:.*\bdeb\b' /etc/apt/sources.list.d/*.sources | grep -m1 '^URIs:' | awk '{print $2}') || true
  [ -n "$uri" ] || uri=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | awk '{print $2}' | head -1) || true
  echo "${uri:-http://deb.debian.org/debian}"
}
MIRROR=${FRESH_MIRROR:-$(mirror)}
COMMIT=$(git rev-parse --short HEAD)
mkdir -p "$DIR"
RESULTS=$DIR/results.txt
[ -n "${FRESH_REUSE:-}" ] || : >"$RESULTS"
say() { echo "fresh-check: [$(date -u +%H:%M:%S)] $*"; }

# step ROOTNAME NAME COMMAND...: runs COMMAND, logs to $DIR/ROOTNAME-NAME.log, records time and result.
step() {
  local root=$1 name=$2 start rc
  shift 2
  start=$SECONDS
  say "$root: $name ..."
  set +e
  "$@" >"$DIR/$root-$name.log" 2>&1
  rc=$?
  set -e
  local took=$((SECONDS - start))
  local result=passed
  ((rc == 0)) || result="FAILED (exit $rc, log $DIR/$root-$name.log)"
  printf '%-5s %-22s %4d min %02d s  %s\n' "$root" "$name" $((took / 60)) $((took % 60)) "$result" >>"$RESULTS"
  say "$root: $name $result after $((took / 60)) min $((took % 60)) s"
  ((rc != 0)) && tail -30 "$DIR/$root-$name.log" | sed "s/^/  $root $name| /"
  return $rc
}

# Every mount under DIR, deepest first (the roots are mounted in background subshells).
cleanup() {
  local m
  for m in $(awk -v d="$DIR/" 'index($2, d) == 1 {print $2}' /proc/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  for pid in "${XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  XVFB_PIDS=()
}
XVFB_PIDS=()
trap cleanup EXIT

# Removes a root, never through a mount: the machine's /tmp and /dev are bound into it.
remove_root() {
  local r=$1 m
  for m in $(awk -v d="$r/" 'index($2, d) == 1 {print $2}' /proc/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  if awk -v d="$r/" 'index($2, d) == 1 {found = 1} END {exit !found}' /proc/mounts; then
    echo "fresh-check: $r still has mounts; it is left in place" >&2
    return 1
  fi
  rm -rf "$r"
}

make_base() {
  local base=$DIR/base
  rm -rf "$base"
  debootstrap --variant=minbase --include=sudo bookworm "$base" "$MIRROR"
  # The machine's own apt sources and settings, so the roots use its mirror the same way.
  rm -f "$base/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/*.sources "$base/etc/apt/sources.list.d/" 2>/dev/null || true
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$base/etc/apt/"
  for f in /etc/apt/apt.conf.d/99*; do [ -f "$f" ] && cp "$f" "$base/etc/apt/apt.conf.d/"; done
  cp /etc/resolv.conf "$base/etc/resolv.conf"
  # The machine's own certificate authorities (a network that inspects TLS has one): Debian's
  # ca-certificates adds them to the store when set-up installs it, as on the machine itself.
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$base/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$base/usr/local/share/ca-certificates/"
  fi
  echo fresh >"$base/etc/hostname"
}

mount_root() {
  local r=$1
  mount -t proc proc "$r/proc"
  mount -t sysfs sys "$r/sys"
  mount --bind /dev "$r/dev"
  mount --bind /dev/pts "$r/dev/pts"
  mount -t tmpfs shm "$r/dev/shm"
  # The machine's /tmp, for its X servers: the play check's Xvfb runs outside the root, and the
  # root's own window tests start theirs inside it. The root shares the machine's network, and
  # with it the abstract X sockets, so a server in the root must also see the display locks
  # (/tmp/.X<N>-lock) of the servers outside it, or it takes a display already in use and the
  # window tests of both talk to the wrong server.
  mount --bind /tmp "$r/tmp"
}

# in_root ROOT WHO COMMAND: runs a shell command in the root as root or as the user, in the clone.
in_root() {
  local r=$1 who=$2 cmd=$3 home=/root
  local -a as=()
  if [ "$who" = user ]; then home=/home/player; as=(runuser -u player --); fi
  chroot "$r" "${as[@]}" env -i HOME="$home" USER="${who/user/player}" LOGNAME="${who/user/player}" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin TERM=dumb LANG=C.UTF-8 \
    DISPLAY="${DISPLAY_FOR[$r]}" OMP_NUM_THREADS="$JOBS" \
    bash -c "cd ~/zolvane && $cmd"
}

# The play command: run.sh in the background on the root's display; once its window shows, F12,
# then SIGTERM to the game's process (the window's _NET_WM_PID).
play_check() {
  local r=$1 who=$2 home=/root
  [ "$who" = user ] && home=/home/player
  local marker=$DIR/$who-marker
  touch "$marker"
  in_root "$r" "$who" ./scripts/run.sh &
  local pid=$!
  export DISPLAY=${DISPLAY_FOR[$r]}
  local wid="" waited=0
  while [ -z "$wid" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid" || true; echo "run.sh ended before a window showed"; return 1; fi
    # The display is this root's own: any window on it is the game's.
    wid=$(xdotool search --onlyvisible --name '.' 2>/dev/null | head -1) || true
    sleep 5
    waited=$((waited + 5))
    ((waited < 3600)) || { echo "no window after an hour"; kill "$pid"; return 1; }
  done
  local game
  game=$(xdotool getwindowpid "$wid")
  echo "window $wid \"$(xdotool getwindowname "$wid")\" shows after $waited s (building included); the game's pid is $game"
  sleep 5
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  xdotool key F12
  local shot="" tries=0
  while [ -z "$shot" ] && ((tries < 20)); do
    sleep 1
    shot=$(find "$r$home" -name '*.png' -newer "$marker" -not -path '*/build/*' -not -path '*/node_modules/*' 2>/dev/null | head -1)
    tries=$((tries + 1))
  done
  kill -TERM "$game"
  local rc=0
  wait "$pid" || rc=$?
  echo "the game ended with exit code $rc after SIGTERM"
  [ -n "$shot" ] || { echo "F12 saved no picture"; return 1; }
  echo "F12 saved ${shot#"$r"}"
  cp "$shot" "$DIR/$who-screenshot.png"
  # Nothing of the run (pictures, builds) shows in the work tree.
  local changes
  changes=$(in_root "$r" "$who" "git status --porcelain") || { echo "git status failed"; return 1; }
  [ -z "$changes" ] || { echo "the work tree is not clean:"; echo "$changes"; return 1; }
  echo "git status: the work tree is clean"
  ((rc == 0))
}

password_checks() {
  local r=$1
  # The package the checks install must be missing (a reused root has it from before).
  chroot "$r" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq cowsay >/dev/null 2>&1 || true
  # Debian's default: members of group sudo are asked for their password.
  rm -f "$r/etc/sudoers.d/player"
  in_root "$r" user "sudo -k; timeout 120 ./scripts/apt-install.sh check cowsay </dev/null 2>&1; echo \"exit code \$?\"" \
    | tee "$DIR/user-sudo-no-terminal.out"
  # It must have stopped at once with a message, not waited (timeout's 124) nor installed.
  grep -q 'exit code [1-9]' "$DIR/user-sudo-no-terminal.out" && ! grep -q 'exit code 124' "$DIR/user-sudo-no-terminal.out" &&
    grep -q 'as root' "$DIR/user-sudo-no-terminal.out" || return 1
  # On a terminal the password is asked and, typed, the install goes on.
  local cmd="cd ~/zolvane && sudo -k && ./scripts/apt-install.sh check cowsay && echo INSTALLED"
  (sleep 5; echo "$PASSWORD"; sleep 90) | timeout 600 chroot "$r" runuser -u player -- env -i HOME=/home/player \
    USER=player PATH=/usr/bin:/bin:/usr/sbin:/sbin TERM=dumb LANG=C.UTF-8 script -qec "bash -c '$cmd'" /dev/null \
    | tee "$DIR/user-sudo-terminal.out" || true
  grep -q INSTALLED "$DIR/user-sudo-terminal.out"
}

run_root() {
  local who=$1 r=$DIR/$who
  set -e
  local home=/root
  [ "$who" = user ] && home=/home/player
  if [ -n "${FRESH_REUSE:-}" ]; then
    # The roots of the last run as they are (packages, builds, caches), with the clone moved on
    # to the current commit: for trying a fix quickly. Not a check from nothing.
    [ -d "$r$home/zolvane" ] || { echo "no root from an earlier run in $r"; return 1; }
    mount_root "$r"
    git -c safe.directory='*' -C "$r$home/zolvane" fetch -q "$REPO" HEAD
    git -c safe.directory='*' -C "$r$home/zolvane" reset -q --hard FETCH_HEAD
    [ "$who" = user ] && chroot "$r" chown -R player:player "$home/zolvane"
    [ "$who" = user ] && echo 'player ALL=(ALL:ALL) NOPASSWD: ALL' >"$r/etc/sudoers.d/player" &&
      chmod 440 "$r/etc/sudoers.d/player"
  else
    remove_root "$r"
    cp -a "$DIR/base" "$r"
    mount_root "$r"
  fi
  if [ "$who" = user ] && [ -z "${FRESH_REUSE:-}" ]; then
    home=/home/player
    chroot "$r" useradd -m -s /bin/bash -G sudo player
    echo "player:$PASSWORD" | chroot "$r" chpasswd
    # For the two commands the user's sudo asks nothing; the password case is checked after.
    echo 'player ALL=(ALL:ALL) NOPASSWD: ALL' >"$r/etc/sudoers.d/player"
    chmod 440 "$r/etc/sudoers.d/player"
  fi
  if [ -z "${FRESH_REUSE:-}" ]; then
    git clone -q --no-local "$REPO" "$r$home/zolvane"
    [ "$who" = user ] && chroot "$r" chown -R player:player "$home/zolvane"
  fi
  local ok=0
  step "$who" run.sh play_check "$r" "$who" || ok=1
  step "$who" test.sh in_root "$r" "$who" ./scripts/test.sh || ok=1
  if [ "$who" = user ]; then
    step user sudo-password password_checks "$r" || ok=1
  fi
  du -sh "$r" | sed "s/^/$who root size: /" || true
  return $ok
}

say "commit $COMMIT, mirror $MIRROR, roots in $DIR, $JOBS cores each"
if [ -n "${FRESH_REUSE:-}" ]; then
  say "reusing the roots of the last run (FRESH_REUSE): not a check from nothing"
  [ -d "$DIR/base" ] || { echo "fresh-check: no earlier run in $DIR" >&2; exit 1; }
  : >"$RESULTS"
else
  step base debootstrap make_base
fi
declare -A DISPLAY_FOR
n=70
for who in $WHO; do
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1080x1920x24 -nolisten tcp >"$DIR/xvfb-$who.log" 2>&1 &
  XVFB_PIDS+=($!)
  DISPLAY_FOR[$DIR/$who]=:$n
  n=$((n + 1))
done
sleep 2
# Both roots in parallel; each prints its own steps.
pids=()
for who in $WHO; do
  run_root "$who" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cleanup
echo
echo "fresh-check: commit $COMMIT on Debian $(cat "$DIR/base/etc/debian_version")"
cat "$RESULTS"
if ((status == 0)) && [ -z "${FRESH_KEEP:-}" ]; then
  for who in $WHO; do remove_root "${DIR:?}/$who"; done
  rm -rf "${DIR:?}/base"
  echo "fresh-check: everything passed; the roots are removed (logs in $DIR)"
else
  echo "fresh-check: the roots are kept in $DIR"
fi
exit $status
