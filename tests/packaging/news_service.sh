#!/usr/bin/env bash
# The installed news server as systemd runs it: its units pass systemd-analyze verify, its
# hardening rates "OK" or better in systemd-analyze security (the figure is printed), and the
# service's own command line, started by socket activation on the socket unit's two addresses,
# answers the reader's first request with headlines.
# Usage: news_service.sh BUILD_DIR FIXTURES_DIR
set -euo pipefail
build=$1 fixtures=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in systemd-analyze systemd-socket-activate python3 curl; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/dependencies.sh installs it)"
done

work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
units=$root/lib/systemd/system

# The units they name (sockets.target, sysinit.target, ...) are this system's, copied into the root.
[ -d /usr/lib/systemd/system ] || fail "this system has no systemd units to check against"
mkdir -p "$root/usr/lib/systemd"
cp -a /usr/lib/systemd/system "$root/usr/lib/systemd/"
systemd-analyze verify --man=no --root="$root" lumora-newsd.socket lumora-newsd.service ||
  fail "systemd-analyze verify rejects the units"
security=$(systemd-analyze security --offline=true --root="$root" lumora-newsd.service 2>&1) ||
  { echo "$security"; fail "systemd-analyze security failed"; }
rating=$(sed -n 's/^→ Overall exposure level for lumora-newsd.service: \([0-9.]*\) \([A-Z]*\).*/\1 \2/p' <<<"$security")
echo "systemd-analyze security: $rating"
case ${rating#* } in
  PERFECT | SAFE | OK) ;;
  *) echo "$security"; fail "the service's exposure is '$rating', not OK or better" ;;
esac

# The first request to either address starts the service's own command line.
service=$(sed -n 's/^ExecStart=//p' "$units/lumora-newsd.service")
read -r -a command <<<"$service"
[ "${command[0]}" = /usr/bin/lumora-newsd ] && [ -x "$root${command[0]}" ] || fail "ExecStart: $service"
[ "${command[2]}" = /etc/lumora/feeds.conf ] && [ -f "$root${command[2]}" ] || fail "ExecStart: $service"
mapfile -t addresses < <(sed -n 's/^ListenStream=//p' "$units/lumora-newsd.socket")
[ "${addresses[*]}" = "127.0.0.1:8360 127.0.0.1:8361" ] || fail "the socket unit listens on ${addresses[*]}"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
feeds_port=$(free_port)
(cd "$fixtures" && exec python3 -m http.server --bind 127.0.0.1 "$feeds_port" >"$work/feeds.log" 2>&1) &
pids+=($!)
printf 'sports.htm http://127.0.0.1:%s/rss2-utf8.xml\n' "$feeds_port" >"$work/feeds.conf"
primary=$(free_port) mirror=$(free_port)
arguments=("${command[@]:1}")
arguments[1]=$work/feeds.conf
arguments[3]=$work/state # ${STATE_DIRECTORY}
# The fixture's items, from 2024, lead to invented hosts: here the service shows them all, and its
# headlines lead to them directly.
arguments+=(--links original --fresh-days 0)
systemd-socket-activate -l "127.0.0.1:$primary" -l "127.0.0.1:$mirror" "$root${command[0]}" "${arguments[@]}" \
  >"$work/newsd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ "$(grep -c 'Listening on' "$work/newsd.log")" -eq 2 ] && break; sleep 0.1; done
curl -s "http://127.0.0.1:$feeds_port/rss2-utf8.xml" >/dev/null || fail "the fixture server does not answer"
page=$(curl -s --max-time 25 "http://127.0.0.1:$primary/sports.htm") || { cat "$work/newsd.log"; fail "no answer"; }
grep -q '<title>vorn</title>' <<<"$page" || fail "the first answer is not a headline page: $page"
grep -q '女排联赛：澄川队三比零取胜' <<<"$page" || { cat "$work/newsd.log"; fail "the first answer has no headline: $page"; }
curl -s "http://127.0.0.1:$mirror/sports.htm" | grep -q '女排联赛' || fail "the mirror address gives no headlines"
echo "the installed service's command, socket-activated, answers its first request with headlines"
