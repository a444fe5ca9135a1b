#!/usr/bin/env bash
# The README's package command makes lumora_<version>_<arch>.deb in the build folder, with the
# installed layout, dependencies computed from the program plus a CJK font, a stripped program,
# and nothing lintian counts as an error.
# Usage: deb_package.sh BUILD_DIR DEBIAN_VERSION
set -euo pipefail
build=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$build/lumora_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { tail -n 30 "$build/package.log"; fail "the package target failed"; }
[ -f "$deb" ] || fail "no $deb (made: $(ls "$build"/*.deb 2>/dev/null))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumora ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = news ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Homepage)" ] || fail "no Homepage"
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for package in fonts-wqy-zenhei libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libqt6network6 libxml2; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
echo "Depends: $depends"

listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lumora ./usr/share/applications/lumora.desktop ./usr/share/man/man1/lumora.1.gz \
            ./usr/share/icons/hicolor/scalable/apps/lumora.svg ./usr/share/icons/hicolor/16x16/apps/lumora.png \
            ./usr/share/icons/hicolor/256x256/apps/lumora.png ./usr/share/doc/lumora/copyright \
            ./usr/share/doc/lumora/changelog.Debian.gz ./usr/share/lumora/skins/Night.sui \
            ./usr/bin/lumora-newsd ./usr/share/man/man1/lumora-newsd.1.gz ./etc/lumora/feeds.conf \
            ./lib/systemd/system/lumora-newsd.service ./lib/systemd/system/lumora-newsd.socket; do
  grep -qE " $path\$" <<<"$listing" || fail "the package has no $path"
done
for program in lumora lumora-newsd; do
  grep -qE "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" <<<"$listing" || fail "usr/bin/$program is not root's 0755"
done
awk '$2 != "root/root" { bad = 1; print } END { exit bad }' <<<"$listing" || fail "files not owned by root"
[ "$(grep -c '^-' <<<"$listing")" -eq 22 ] || fail "expected 22 files in the package: $listing"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in lumora lumora-newsd; do
  file -b "$unpacked/usr/bin/$program" | grep -q 'ELF.*, stripped' || fail "$program is not stripped"
done

# The feeds file is a conffile; the maintainer scripts enable and start the news server's sockets
# and stop the server before its program goes.
control=$(mktemp -d)
trap 'rm -rf "$unpacked" "$control"' EXIT
dpkg-deb -e "$deb" "$control"
[ "$(cat "$control/conffiles")" = /etc/lumora/feeds.conf ] || fail "conffiles: $(cat "$control/conffiles")"
for script in postinst prerm postrm; do
  [ "$(stat -c %a "$control/$script")" = 755 ] || fail "$script is not 0755"
  sh -n "$control/$script" || fail "$script is not a valid shell script"
done
grep -q "deb-systemd-helper enable 'lumora-newsd.socket'" "$control/postinst" || fail "postinst does not enable the sockets"
grep -q "deb-systemd-invoke start 'lumora-newsd.socket'" "$control/postinst" || fail "postinst does not start the sockets"
grep -q "stop 'lumora-newsd.socket' 'lumora-newsd.service'" "$control/prerm" || fail "prerm does not stop the server"
desktop-file-validate "$unpacked/usr/share/applications/lumora.desktop" || fail "desktop-file-validate"
grep -qx 'License: GPL-3.0+' "$unpacked/usr/share/doc/lumora/copyright" || fail "the copyright file names no GPL-3.0+ licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$unpacked"/usr/share/metainfo/*.metainfo.xml ||
  fail "the metainfo's project licence is not GPL-3.0-or-later"

report=$(lintian --fail-on error "$deb" 2>&1) || { echo "$report"; fail "lintian reports errors"; }
echo "lintian: ${report:-no tags}"
echo "$deb: contents, control fields and lintian as expected"
