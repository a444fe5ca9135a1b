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
for package in fonts-wqy-zenhei libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6webenginewidgets6; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
echo "Depends: $depends"

listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lumora ./usr/share/applications/lumora.desktop ./usr/share/man/man1/lumora.1.gz \
            ./usr/share/icons/hicolor/scalable/apps/lumora.svg ./usr/share/icons/hicolor/16x16/apps/lumora.png \
            ./usr/share/icons/hicolor/256x256/apps/lumora.png ./usr/share/doc/lumora/copyright \
            ./usr/share/doc/lumora/changelog.Debian.gz ./usr/share/lumora/skins/Night.sui; do
  grep -qE " $path\$" <<<"$listing" || fail "the package has no $path"
done
grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/lumora$' <<<"$listing" || fail "usr/bin/lumora is not root's 0755"
awk '$2 != "root/root" { bad = 1; print } END { exit bad }' <<<"$listing" || fail "files not owned by root"
[ "$(grep -c '^-' <<<"$listing")" -eq 17 ] || fail "expected 17 files in the package: $listing"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
file -b "$unpacked/usr/bin/lumora" | grep -q 'ELF.*, stripped' || fail "the program is not stripped"
desktop-file-validate "$unpacked/usr/share/applications/lumora.desktop" || fail "desktop-file-validate"
grep -qx 'License: GPL-3.0+' "$unpacked/usr/share/doc/lumora/copyright" || fail "the copyright file names no GPL-3.0+ licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$unpacked"/usr/share/metainfo/*.metainfo.xml ||
  fail "the metainfo's project licence is not GPL-3.0-or-later"

report=$(lintian --fail-on error "$deb" 2>&1) || { echo "$report"; fail "lintian reports errors"; }
echo "lintian: ${report:-no tags}"
echo "$deb: contents, control fields and lintian as expected"
