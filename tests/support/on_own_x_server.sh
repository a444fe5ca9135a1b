#!/usr/bin/env bash
# Runs a command on an X server of its own, with the given screen (WIDTHxHEIGHTxDEPTH).
# Xvfb -displayfd takes the first display whose sockets it can all bind; `xvfb-run -a` looks at
# lock files only, and on a machine where many X servers come and go a client of its display was
# seen to reach another server now and then.
set -uo pipefail
screen=$1
shift
dir=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 1 100); do
  grep -q . "$dir/display" 2>/dev/null && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(head -n 1 "$dir/display")
DISPLAY=":$display" XAUTHORITY="" "$@"
