#!/usr/bin/env bash
# cmake --install lays out an installed reader: the program, its menu entry, the icon in every
# size of the hicolor theme, AppStream metainfo and a manual page; both validators accept them.
# Usage: install_layout.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

sizes=(16 24 32 48 64 128 256)
expected=(
  bin/lumora
  share/applications/lumora.desktop
  "share/metainfo/$app_id.metainfo.xml"
  share/icons/hicolor/scalable/apps/lumora.svg
  share/man/man1/lumora.1.gz
  share/doc/lumora/copyright
  share/doc/lumora/changelog.Debian.gz
  share/lintian/overrides/lumora
  share/lumora/skins/Silver.sui
  share/lumora/skins/Night.sui
  bin/lumora-newsd
  share/man/man1/lumora-newsd.1.gz
  etc/lumora/feeds.conf
  lib/systemd/system/lumora-newsd.service
  lib/systemd/system/lumora-newsd.socket
)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/lumora.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected layout (< expected, > installed)"
[ -x "$prefix/bin/lumora" ] || fail "bin/lumora is not executable"

# The menu entry.
desktop=$prefix/share/applications/lumora.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects lumora.desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = Lumora ] || fail "Name is '$(key Name)'"
[ "$(key Type)" = Application ] || fail "Type is '$(key Type)'"
[ "$(key Categories)" = "Network;News;" ] || fail "Categories is '$(key Categories)'"
[ "$(key Icon)" = lumora ] || fail "Icon is '$(key Icon)'"
for localized in 'Name\[zh_CN\]' 'Comment\[zh_CN\]'; do
  value=$(key "$localized")
  # Chinese text: bytes of a three-byte UTF-8 sequence for the CJK block.
  printf '%s' "$value" | LC_ALL=C grep -q $'[\xe4-\xe9]' || fail "$localized is not Chinese: '$value'"
done
command=$(key Exec)
[ -x "$prefix/bin/${command%% *}" ] || fail "Exec=$command does not name the installed program"

# The icon: an SVG and a PNG of each size in the folder of that size.
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/lumora.svg" || fail "the scalable icon is not SVG"
for size in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/lumora.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
done

# The metainfo.
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
for pattern in "<id>$app_id</id>" "<release version=\"$version\"" '<launchable type="desktop-id">lumora.desktop<' \
               '<image>[^<]*/docs/screenshot\.png</image>' '<summary xml:lang="zh_CN">' '<p xml:lang="zh_CN">' \
               '<summary>' '<p>'; do
  grep -q "$pattern" "$metainfo" || fail "the metainfo has no $pattern"
done

# The manual page: compressed, renders without warnings, tells where the files are.
man=$prefix/share/man/man1/lumora.1.gz
gzip -t "$man" || fail "lumora.1.gz is not gzip"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man reports: $warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$man" 2>/dev/null)
for text in "lumora - " SYNOPSIS "XDG_CONFIG_HOME/lumora" "~/.config/lumora" config.ini skin.sui; do
  grep -qF -- "$text" <<<"$page" || fail "the manual page does not say '$text'"
done
# The news server's unit names the program and the feeds file where this prefix put them.
unit=$prefix/lib/systemd/system/lumora-newsd.service
[ -x "$prefix/bin/lumora-newsd" ] || fail "bin/lumora-newsd is not executable"
grep -qxF "ExecStart=$prefix/bin/lumora-newsd --feeds $prefix/etc/lumora/feeds.conf --state \${STATE_DIRECTORY}" "$unit" ||
  fail "the service's ExecStart: $(grep ExecStart "$unit")"
gzip -t "$prefix/share/man/man1/lumora-newsd.1.gz" || fail "lumora-newsd.1.gz is not gzip"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/lumora-newsd.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man reports for lumora-newsd.1: $warnings"
echo "installed layout, desktop entry, icons, metainfo, manual pages and the news server: all as expected"
