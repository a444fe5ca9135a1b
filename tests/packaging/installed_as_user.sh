#!/usr/bin/env bash
# The installed reader as a person uses it: installed where users cannot write, started by an
# ordinary user (made for the test) from its menu entry's command on that user's own X server.
# The run itself is installed_scenario.sh. Needs root for useradd; exits 77 (skipped) otherwise.
# Usage: installed_as_user.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: creating an ordinary user to run the installed reader needs root (useradd)"
  exit 77
fi
for tool in useradd userdel runuser xvfb-run xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/dependencies.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/lumora-installed.XXXXXX)
user=lumora-test-$$
# The user exists only for this test: whatever still runs as that user was started by it.
cleanup() {
  if id -u "$user" >/dev/null 2>&1; then
    for _ in 1 2 3 4 5; do
      pids=$(pgrep -u "$user") || break
      kill -KILL $pids 2>/dev/null || true
      sleep 0.5
    done
    userdel --remove "$user" 2>/dev/null || echo "could not remove the test user $user" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
cmake --install "$build" --prefix "$work/usr" >/dev/null
cp "$here/installed_scenario.sh" "$work/"
useradd --create-home --home-dir "$work/home" --shell /bin/sh --user-group "$user"
# The engine's sandbox puts its processes in user namespaces of their own. Where an ordinary user
# may not make one (a chroot, a kernel that forbids it) the reader cannot run with its sandbox.
if ! runuser -u "$user" -- unshare --user true 2>/dev/null; then
  echo "SKIP: this system lets no ordinary user create a user namespace, which the engine's sandbox needs"
  exit 77
fi

# A clean environment, as a desktop session gives: in particular no QTWEBENGINE_DISABLE_SANDBOX.
runuser -u "$user" -- env -i HOME="$work/home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 QT_LOGGING_RULES="qt.webenginecontext.info=false" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/installed_scenario.sh" "$work/usr"
