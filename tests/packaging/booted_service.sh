#!/usr/bin/env bash
# The Debian package in a really booted Debian 12: installed with apt in a container that
# systemd-nspawn boots, the news server is checked from outside the container (its network
# namespace, /proc, its files, systemctl entered with nsenter):
#   1. after the install the socket listens on 127.0.0.1:8360 and :8361, held by systemd, and no
#      server runs;
#   2. the first request starts the server, as a dynamic user, and it answers on both addresses;
#   3. its state is in /var/lib/private/lumora-newsd, owned by that user;
#   4. an edit of /etc/lumora/feeds.conf shows on the pages within seconds (a feed served inside
#      the container);
#   5. apt remove leaves nothing running or listening; apt purge removes the state.
# Usage: tests/packaging/booted_service.sh [PACKAGE.deb]
# Without a package, one is built from the committed HEAD in a worktree of its own
# ($LUMORA_BOOT_TREE, by default in the cache folder). The container's root is kept in
# $LUMORA_BOOT_CACHE (~/.cache/lumora/booted-service): a bookworm made by debootstrap, and a copy
# of it with the package's dependencies installed; each run boots an overlay of that copy.
# Exit status: 0 passed, 1 failed, 77 skipped (this machine cannot boot a container).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${LUMORA_BOOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumora/booted-service}
mirror=${LUMORA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
start=$SECONDS
say() { printf '[%3ds] %s\n' $((SECONDS - start)) "$*"; }
skip() { echo "SKIPPED: $*"; exit 77; }

# The probe: anything missing here means this machine cannot run the check, not that it failed.
[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, systemd-nspawn, mounts)"
need=()
command -v debootstrap >/dev/null || need+=(debootstrap)
command -v systemd-nspawn >/dev/null || need+=(systemd-container)
command -v nsenter >/dev/null || need+=(util-linux)
command -v curl >/dev/null || need+=(curl)
if [ ${#need[@]} -gt 0 ]; then
  command -v apt-get >/dev/null || skip "missing ${need[*]} and no apt-get to install them"
  say "installing ${need[*]}"
  { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"; } \
    >/dev/null 2>&1 || skip "cannot install ${need[*]}"
fi
grep -qw overlay /proc/filesystems || modprobe overlay 2>/dev/null || skip "the kernel has no overlayfs"
# With the container's root cached, only new dependencies need the mirror.
if [ ! -f "$cache/bookworm/.complete" ]; then
  curl -fsS --max-time 20 -o /dev/null "$mirror/dists/bookworm/Release" || skip "the Debian mirror $mirror does not answer"
fi
# Without systemd as this machine's init there is no machined to register with nor a unit to
# put the container in.
nspawn=(systemd-nspawn -q --register=no)
[ "$(cat /proc/1/comm)" = systemd ] || nspawn+=(--keep-unit)
trial=$(timeout 60 "${nspawn[@]}" -D / --volatile=yes --private-network --console=pipe /bin/sh -c 'echo ok' 2>&1 </dev/null) ||
  skip "systemd-nspawn cannot start a container here: $trial"
grep -q '^ok' <<<"$trial" || skip "systemd-nspawn cannot start a container here: $trial"

# From here on, every failure is the package's or the script's.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${leader:-}" ] && [ -d "/proc/$leader" ]; then
    echo "--- in the container: systemctl status, journal of lumora-newsd" >&2
    inside systemctl --no-pager status lumora-newsd.socket lumora-newsd.service >&2 || true
    inside journalctl --no-pager -n 40 -u lumora-newsd.socket -u lumora-newsd.service >&2 || true
  fi
  exit 1
}
mkdir -p "$cache"

# The package: the one given, or one built from the committed tree.
if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
  [ -f "$deb" ] || fail "no package $1"
else
  tree=${LUMORA_BOOT_TREE:-$cache/source}
  commit=$(git -C "$repo" rev-parse HEAD)
  say "building the package of $(git -C "$repo" rev-parse --short HEAD) in $tree"
  if [ -e "$tree/.git" ]; then
    git -C "$tree" checkout -q --detach --force "$commit" && git -C "$tree" clean -fdq || fail "cannot update $tree"
  else
    git -C "$repo" worktree prune
    git -C "$repo" worktree add -q --detach "$tree" "$commit" || fail "cannot make the worktree $tree"
  fi
  log=$cache/build.log
  rm -f "$tree"/build-boot/lumora_*.deb
  # The package holds the reader, the server and the files made for installing (icons, manuals).
  # shellcheck disable=SC1091
  if ! (cd "$tree" && source scripts/dependencies.sh && lumora_install_missing &&
        cmake -S . -B build-boot -G Ninja -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release &&
        nice -n 10 cmake --build build-boot -j"${LUMORA_BOOT_JOBS:-1}" --target lumora newsd lumora_install_files &&
        cd build-boot && cpack -G DEB) >"$log" 2>&1; then
    tail -n 30 "$log"
    fail "building the package failed (whole log: $log)"
  fi
  deb=$(ls "$tree"/build-boot/lumora_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "cpack made no lumora_*.deb in $tree/build-boot"
fi
[ "$(dpkg-deb -f "$deb" Package)" = lumora ] || fail "$deb is not the lumora package"
say "package: $deb"

# The container's root, in two cached layers: bookworm, then bookworm with the package's
# dependencies (the container boots without a network, so they must be there before).
base=$cache/bookworm
if [ ! -f "$base/.complete" ]; then
  say "debootstrap bookworm into $base"
  rm -rf "$base" "$base.tmp"
  nice -n 10 debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,python3 \
    bookworm "$base.tmp" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; fail "debootstrap failed (log: $cache/debootstrap.log)"; }
  mv "$base.tmp" "$base"
  touch "$base/.complete"
fi
depends=$(dpkg-deb -f "$deb" Pre-Depends Depends | sed -n 's/^[A-Za-z-]*: //p' | paste -sd, -)
[ -n "$depends" ] || fail "the package declares no dependencies"
key=$( (stat -c %Y "$base/.complete"; echo "$depends") | sha256sum | cut -c1-16)
deps=$cache/deps-$key
if [ ! -f "$deps/.complete" ]; then
  say "installing the package's dependencies into $deps"
  rm -rf "$cache"/deps-* "$cache/deps.tmp"
  cp -a "$base" "$cache/deps.tmp"
  # The downloaded packages are kept for the next change of dependencies.
  mkdir -p "$cache/archives/partial"
  if ! nice -n 10 "${nspawn[@]}" -D "$cache/deps.tmp" --setenv=DEBIAN_FRONTEND=noninteractive \
      --bind="$cache/archives:/var/cache/apt/archives" /bin/sh -c \
      'apt-get update -q && apt-get satisfy -y -q --no-install-recommends "$1" && rm -rf /var/lib/apt/lists/*' \
      sh "$depends" >"$cache/dependencies.log" 2>&1; then
    tail -n 20 "$cache/dependencies.log"
    fail "installing the dependencies failed (log: $cache/dependencies.log)"
  fi
  mv "$cache/deps.tmp" "$deps"
fi

# This run's root: an overlay of the cached one, thrown away afterwards. Leftovers of runs that
# were killed go first.
for old in "$cache"/run.*; do
  [ -d "$old" ] || continue
  kill -0 "${old##*.}" 2>/dev/null && continue
  umount "$old/root" 2>/dev/null || true
  rm -rf "$old"
done
run=$cache/run.$$
mkdir -p "$run/upper" "$run/work" "$run/root"
leader="" nspawn_pid=""
cleanup() {
  if [ -n "$nspawn_pid" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
    kill -TERM "$nspawn_pid"  # systemd-nspawn powers the container off
    for _ in $(seq 150); do kill -0 "$nspawn_pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$nspawn_pid" 2>/dev/null || true
    wait "$nspawn_pid" 2>/dev/null || true
  fi
  umount "$run/root" 2>/dev/null || umount -l "$run/root" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
mount -t overlay overlay -o "lowerdir=$deps,upperdir=$run/upper,workdir=$run/work" "$run/root" ||
  fail "cannot mount the overlay root"
cp "$deb" "$run/root/root/lumora.deb"

# A private network: the container's 127.0.0.1:8360 is not this machine's, so nothing here
# collides with a server running on the machine, and the installed server reaches no feed
# outside.
say "booting the container"
"${nspawn[@]}" -D "$run/root" --boot --private-network --console=passive -M "lumora-boot-$$" \
  >"$run/console.log" 2>&1 </dev/null &
nspawn_pid=$!
for _ in $(seq 150); do
  for child in $(cat /proc/"$nspawn_pid"/task/*/children 2>/dev/null); do
    [ "$(cat "/proc/$child/comm" 2>/dev/null)" = systemd ] && leader=$child
  done
  [ -n "$leader" ] && break
  kill -0 "$nspawn_pid" 2>/dev/null || { cat "$run/console.log"; fail "systemd-nspawn ended"; }
  sleep 0.2
done
[ -n "$leader" ] || fail "no systemd started in the container"
inside() { nsenter -t "$leader" -a "$@"; }
# This machine's curl in the container's network namespace.
fetch() { nsenter -t "$leader" -n curl -sS --max-time 30 "$@"; }
state=""
for _ in $(seq 240); do
  state=$(inside systemctl is-system-running 2>/dev/null) || true
  case $state in running | degraded) break ;; esac
  sleep 0.5
done
case $state in
  running) ;;
  degraded) say "the container booted degraded: $(inside systemctl --failed --no-legend --plain | cut -d' ' -f1 | paste -sd' ')" ;;
  *) fail "the container did not finish booting (state '$state')" ;;
esac
say "booted (systemd is pid $leader)"

# Processes of the container (its pid namespace) whose name is lumora-newsd.
pidns=$(readlink "/proc/$leader/ns/pid")
servers() {
  local dir comm
  for dir in /proc/[0-9]*; do
    comm=""
    read -r comm 2>/dev/null <"$dir/comm" || continue
    [ "$comm" = lumora-newsd ] && [ "$(readlink "$dir/ns/pid" 2>/dev/null)" = "$pidns" ] && echo "${dir#/proc/}"
  done
  return 0
}
# The inode of the socket listening on 127.0.0.1:PORT in the container, or nothing.
listener() {
  local hex
  hex=$(printf '0100007F:%04X' "$1")
  awk -v a="$hex" '$2 == a && $4 == "0A" { print $10 }' "/proc/$leader/net/tcp"
}
# Whether process $1 holds socket inode $2.
holds() { find "/proc/$1/fd" -lname "socket:\[$2\]" 2>/dev/null | grep -q .; }

say "apt-get install the package"
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /root/lumora.deb \
  >"$run/install.log" 2>&1 || { cat "$run/install.log"; fail "apt-get install of the package failed"; }

# 1. The sockets are systemd's and nothing else runs.
[ "$(inside systemctl is-enabled lumora-newsd.socket)" = enabled ] || fail "lumora-newsd.socket is not enabled"
sleep 2  # time for anything that would start the server anyway
for port in 8360 8361; do
  inode=$(listener $port)
  [ -n "$inode" ] || fail "nothing listens on 127.0.0.1:$port in the container after the install"
  holds "$leader" "$inode" || fail "the socket on 127.0.0.1:$port is not held by the container's systemd"
done
[ -z "$(servers)" ] || fail "lumora-newsd runs before any request: $(servers)"
[ "$(inside systemctl is-active lumora-newsd.service)" = inactive ] ||
  fail "lumora-newsd.service is $(inside systemctl is-active lumora-newsd.service) before any request"
say "1. after the install: 127.0.0.1:8360 and :8361 listen, held by systemd; no lumora-newsd runs"

# 2. The first request starts the server as a dynamic user.
first=$(date +%s%N)
code=$(fetch -o "$run/status.htm" -w '%{http_code}' http://127.0.0.1:8360/status.htm) ||
  fail "the first request to 127.0.0.1:8360 failed"
took=$((($(date +%s%N) - first) / 1000000))
[ "$code" = 200 ] || fail "status.htm answered $code"
# Its status page lists the packaged feeds file's feeds.
packaged=$(grep -v '^[[:space:]]*#' "$run/root/etc/lumora/feeds.conf" | grep -oE 'https?://[^[:space:]&<>"]+' | head -n 1)
[ -n "$packaged" ] || fail "the packaged feeds file names no feed"
grep -qF "$packaged" "$run/status.htm" || fail "the status page does not list the packaged feed $packaged"
mapfile -t pids < <(servers)
[ ${#pids[@]} -eq 1 ] || fail "${#pids[@]} lumora-newsd processes after the first request (${pids[*]})"
pid=${pids[0]}
[ "$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status")" = "$leader" ] || fail "lumora-newsd ($pid) is not a child of the container's systemd"
read -r uid euid suid fsuid < <(awk '/^Uid:/ { print $2, $3, $4, $5 }' "/proc/$pid/status")
[ "$uid" = "$euid" ] && [ "$uid" = "$suid" ] && [ "$uid" = "$fsuid" ] || fail "lumora-newsd's uids differ: $uid $euid $suid $fsuid"
[ "$uid" -ne 0 ] || fail "lumora-newsd runs as root"
# systemd's range for dynamic users, and no user of the container's passwd file.
[ "$uid" -ge 61184 ] && [ "$uid" -le 65519 ] || fail "lumora-newsd's uid $uid is outside the dynamic users' range"
! cut -d: -f3 "$run/root/etc/passwd" | grep -qx "$uid" || fail "lumora-newsd's uid $uid is a static user"
[ "$(readlink "/proc/$leader/root/run/systemd/dynamic-uid/direct:$uid")" = lumora-newsd ] ||
  fail "the container's systemd has not given uid $uid to lumora-newsd as a dynamic user"
for port in 8360 8361; do
  holds "$pid" "$(listener $port)" || fail "lumora-newsd does not hold the socket of 127.0.0.1:$port"
done
code=$(fetch -o /dev/null -w '%{http_code}' http://127.0.0.1:8361/status.htm) || fail "a request to 127.0.0.1:8361 failed"
[ "$code" = 200 ] || fail "127.0.0.1:8361/status.htm answered $code"
[ "$(servers)" = "$pid" ] || fail "a second request started another server: $(servers)"
say "2. the first request started lumora-newsd (pid $pid, dynamic uid $uid), answered in $took ms; :8361 answers too"

# 3. Its state folder.
croot=/proc/$leader/root
[ -L "$croot/var/lib/lumora-newsd" ] && [ "$(readlink "$croot/var/lib/lumora-newsd")" = private/lumora-newsd ] ||
  fail "/var/lib/lumora-newsd is not a link to private/lumora-newsd"
[ "$(stat -c '%u %a' "$croot/var/lib/private")" = "0 700" ] || fail "/var/lib/private is $(stat -c '%u %a' "$croot/var/lib/private")"
[ "$(stat -c %u "$croot/var/lib/private/lumora-newsd")" = "$uid" ] ||
  fail "/var/lib/private/lumora-newsd is owned by $(stat -c %u "$croot/var/lib/private/lumora-newsd"), not $uid"
say "3. state folder /var/lib/private/lumora-newsd, owned by uid $uid"

# 4. An edit of the feeds file: a feed served in the container, with a headline no page has yet.
token=boot$RANDOM$RANDOM
mkdir -p "$run/root/srv/feed"
cat >"$run/root/srv/feed/news.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>开机检查</title><link>http://127.0.0.1:8390/</link><description>本机</description>
<item><title>开机检查 $token</title><link>http://127.0.0.1:8390/$token.html</link><guid>$token</guid>
<pubDate>$(LC_ALL=C date -u '+%a, %d %b %Y %H:%M:%S +0000')</pubDate><description>检查摘要</description></item>
</channel></rss>
EOF
inside systemd-run -q --unit=boot-feed python3 -m http.server --bind 127.0.0.1 --directory /srv/feed 8390 ||
  fail "cannot start the feed server in the container"
for _ in $(seq 50); do [ -n "$(listener 8390)" ] && break; sleep 0.2; done
[ -n "$(listener 8390)" ] || fail "the feed server does not listen"
page=$(fetch http://127.0.0.1:8360/sports.htm) || fail "sports.htm before the edit"
! grep -qF "$token" <<<"$page" || fail "sports.htm has the new headline before the edit"
printf 'sports.htm http://127.0.0.1:8390/news.xml\n' | inside tee /etc/lumora/feeds.conf >/dev/null
edited=$(date +%s%N)
shown=""
while [ $((($(date +%s%N) - edited) / 1000000000)) -lt 20 ]; do
  page=$(fetch http://127.0.0.1:8360/sports.htm 2>/dev/null) || true
  if grep -qF "$token" <<<"$page"; then shown=yes; break; fi
  sleep 0.5
done
[ -n "$shown" ] || fail "20 s after the edit of feeds.conf sports.htm has no headline of the new feed"
took=$((($(date +%s%N) - edited) / 1000000))
status=$(fetch http://127.0.0.1:8360/status.htm) || fail "status.htm after the edit"
grep -qF http://127.0.0.1:8390/news.xml <<<"$status" || fail "the status page does not list the new feed"
! grep -qF "$packaged" <<<"$status" || fail "the status page still lists the removed feed $packaged"
[ "$(servers)" = "$pid" ] || fail "the edit restarted the server ($pid became $(servers))"
# What was read is kept in the state folder, a file per feed, written by the server's user.
kept=""
for _ in $(seq 25); do
  kept=$(find "$croot/var/lib/private/lumora-newsd" -maxdepth 1 -type f -exec grep -lF "$token" {} + 2>/dev/null | head -n 1) || true
  [ -n "$kept" ] && break
  sleep 0.2
done
[ -n "$kept" ] || fail "no file in /var/lib/private/lumora-newsd keeps the new feed's items"
[ "$(stat -c %u "$kept")" = "$uid" ] || fail "${kept#"$croot"} is not owned by uid $uid"
say "4. the edit of feeds.conf showed on sports.htm after $took ms; kept in ${kept#"$croot"}"

# 5. Removal stops everything; purge removes the state.
inside env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q lumora >"$run/remove.log" 2>&1 ||
  { cat "$run/remove.log"; fail "apt-get remove failed"; }
[ -z "$(servers)" ] || fail "lumora-newsd still runs after apt-get remove: $(servers)"
for port in 8360 8361; do
  [ -z "$(listener $port)" ] || fail "127.0.0.1:$port still listens after apt-get remove"
  rc=0
  fetch -o /dev/null http://127.0.0.1:$port/status.htm 2>/dev/null || rc=$?
  [ "$rc" -eq 7 ] || fail "a request to 127.0.0.1:$port after apt-get remove did not fail to connect (curl $rc)"
done
for unit in lumora-newsd.socket lumora-newsd.service; do
  active=$(inside systemctl is-active "$unit" 2>/dev/null) || true
  [ "$active" != active ] || fail "$unit is still active after apt-get remove"
done
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q lumora >"$run/purge.log" 2>&1 ||
  { cat "$run/purge.log"; fail "apt-get purge failed"; }
[ ! -e "$croot/var/lib/private/lumora-newsd" ] || fail "/var/lib/private/lumora-newsd remains after purge"
[ ! -e "$croot/etc/lumora/feeds.conf" ] || fail "/etc/lumora/feeds.conf remains after purge"
say "5. apt-get remove: nothing runs or listens on 8360/8361; purge removed the state"
echo "PASS: the package's news server in a booted Debian 12 ($((SECONDS - start)) s)"
