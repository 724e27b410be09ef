#!/bin/sh
# Runs a command under an X server of its own (Xvfb) and exits with the command's status. The
# server picks a free display itself (-displayfd), so window tests started at once, in this
# suite or in another checkout on the same machine, never share or take over one another's.
# usage: with-xvfb.sh WxHxDEPTH COMMAND [ARG...]
set -u
screen=$1
shift
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
# The display's number is written once the server takes connections (10 s at the most).
tries=0
until [ -s "$dir/display" ]; do
  if ! kill -0 "$pid" 2>/dev/null || [ "$tries" -ge 100 ]; then
    echo "with-xvfb: the X server did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
