#!/usr/bin/env bash
# Run by installed_as_user.sh as the ordinary user, on that user's X server. Everything is
# measured from outside: the X server's windows, the files, the processes' sandbox state.
# Usage: installed_scenario.sh PREFIX
set -euo pipefail
prefix=$1
files=$HOME/.config/lumora
log=$HOME/lumora.log
pid=

fail() {
  echo "FAIL: $*" >&2
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  [ ! -s "$log" ] || { echo "--- the reader's output:"; tail -n 20 "$log"; } >&2
  exit 1
}

# The menu entry's command, with any field codes removed, found on a PATH that has the prefix.
command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/lumora.desktop" | sed 's/ *%[fFuUdDnNickvm]//g')
[ -n "$command" ] || fail "the desktop entry has no Exec"
export PATH=$prefix/bin:$PATH

# Visible top-level windows of the reader that are error reports: dialogs, or titled "Lumora".
error_boxes() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    if xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG ||
       [ "$(xdotool getwindowname "$window" 2>/dev/null)" = Lumora ]; then
      echo "$window"
    fi
  done
}

# The window's name on the X server, as taskbars show it, is the caption alone.
main_window() { xdotool search --onlyvisible --pid "$pid" --name '^Lumora V1\.21$' 2>/dev/null | head -n 1; }

# Starts the reader and waits for its main window; sets pid and window.
start_reader() {
  rm -f "$files/temp.htm"
  $command >"$log" 2>&1 &
  pid=$!
  window=
  for _ in $(seq 150); do
    window=$(main_window) || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the reader ended at start-up"
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window 'Lumora V1.21' within 30 s"
  for _ in $(seq 50); do [ -f "$files/temp.htm" ] && break; sleep 0.2; done
  # The engine loads the placeholder into both panes; its start gives the window a new native
  # window once, so the one to measure is the one shown after that.
  sleep 2
  window=$(main_window) || true
  [ -n "$window" ] || fail "the window 'Lumora V1.21' went away"
}

geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}'
}

# Asks the reader to end as a desktop does (SIGTERM closes the window the ordinary way).
# Sets boxes to the error reports seen on the way out; the reader runs on while one is open.
close_reader() {
  boxes=
  kill -TERM "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    boxes=$(error_boxes)
    [ -z "$boxes" ] || return 0
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "the reader did not end within 20 s of SIGTERM"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the reader exited with status $status"
  pid=
}

config_value() { sed -n "s/^$1=\(.*\)\r\$/\1/p" "$files/config.ini"; }

# The engine's sandbox is on: no process runs with --no-sandbox, and the renderers are confined
# (seccomp filter, a user namespace of their own).
check_sandbox() {
  local confined=0 process cmdline
  for _ in $(seq 50); do
    confined=0
    for process in $(pgrep -u "$(id -u)" -f QtWebEngineProcess); do
      cmdline=$(tr '\0' ' ' <"/proc/$process/cmdline" 2>/dev/null) || continue
      case $cmdline in *--no-sandbox*) fail "an engine process runs without its sandbox: $cmdline" ;; esac
      if grep -q '^Seccomp:[[:space:]]*2' "/proc/$process/status" 2>/dev/null &&
         [ "$(readlink "/proc/$process/ns/user")" != "$(readlink "/proc/$pid/ns/user")" ]; then
        confined=$((confined + 1))
      fi
    done
    [ "$confined" -gt 0 ] && break
    sleep 0.2
  done
  [ "$confined" -gt 0 ] || fail "no engine process runs confined by the sandbox"
  echo "sandbox: $confined engine processes confined by seccomp in a user namespace of their own"
}

[ ! -e "$files" ] || fail "$files exists before the first start"

# First start: no settings yet, the window is centred at its design size.
start_reader
[ "$(geometry)" = "779x535+250+244" ] || fail "first start: window at $(geometry), not 779x535+250+244"
[ -z "$(error_boxes)" ] || fail "first start: an error report is shown"
check_sandbox
[ "$(stat -c %a "$files")" = 700 ] || fail "$files was made with mode $(stat -c %a "$files")"
[ "$(cat "$files/temp.htm")" = '<title>vorn</title><body bgcolor="#1453BA">' ] || fail "temp.htm: $(cat "$files/temp.htm")"
# The user moves and resizes the window, then the session ends it.
xdotool windowsize "$window" 700 500 windowmove "$window" 30 40
sleep 1
[ "$(geometry)" = "700x500+30+40" ] || fail "the window did not take 700x500+30+40: $(geometry)"
close_reader
[ -z "$boxes" ] || fail "closing showed an error report"
[ "$(ls -A "$prefix/bin" | tr '\n' ' ')" = "lumora lumora-newsd " ] ||
  fail "files appeared beside the installed programs: $(ls -A "$prefix/bin")"
for pair in width=698 height=499 left=30 top=40; do
  [ "$(config_value "${pair%%=*}")" = "${pair#*=}" ] || fail "config.ini has ${pair%%=*}=$(config_value "${pair%%=*}")"
done
echo "first run: settings in $files/config.ini"

# Second start: the stored size and place.
start_reader
[ "$(geometry)" = "700x500+30+40" ] || fail "second start: window at $(geometry), not the stored 700x500+30+40"
[ -z "$(error_boxes)" ] || fail "second start: an error report is shown"
close_reader
[ -z "$boxes" ] || fail "closing showed an error report"
echo "second run: opened at the stored size and place"

# The error report is seen when there is one: settings that cannot be written at close.
rm -f "$files/config.ini" && mkdir "$files/config.ini"
start_reader
close_reader
[ -n "$boxes" ] || fail "settings that cannot be written showed no error report"
sleep 0.5
for box in $(error_boxes); do
  xdotool windowfocus "$box" key Return # its OK button
done
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "the reader did not end after its error report was answered"
pid=
echo "an error report at close is seen by this test; the ones above were absent"
