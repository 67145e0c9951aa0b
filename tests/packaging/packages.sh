#!/usr/bin/env bash
# The installation and both packages, checked as a distribution and a user would check them:
#   packages.sh LINUX-BUILD WINDOWS-BUILD
# 1. cmake --install into a temporary DESTDIR, listing what landed; the desktop entry, the desktop
#    metadata and the manual pages checked by their own validators;
# 2. the Debian package from cpack: lintian without errors, unpacked and its programs run;
# 3. the Windows archive from cpack: both programs, importing system DLLs only, and the README as
#    text with CR LF line ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "$1" && pwd) windows=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$linux/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
id=org.example.Zelvan
programs=(zelvan zelvan-cli)

echo "-- cmake --install into a temporary DESTDIR"
dest=$work/dest
DESTDIR=$dest cmake --install "$linux" --prefix /usr >/dev/null
(cd "$dest" && find . ! -type d | sort | sed 's|^\./|   /|')
expected=(usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
  usr/share/doc/zelvan/README.md usr/share/doc/zelvan/copyright usr/share/doc/zelvan/changelog.gz)
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for program in "${programs[@]}"; do expected+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz"); done
for file in "${expected[@]}"; do [ -f "$dest/$file" ] || fail "cmake --install did not install /$file"; done
[ -z "$(ls "$dest/usr/bin" | grep -vxF -e zelvan -e zelvan-cli)" ] || fail "/usr/bin holds more than the two programs"

desktop-file-validate "$dest/usr/share/applications/$id.desktop" || fail "desktop-file-validate found errors"
appstreamcli validate --no-net "$dest/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli found errors in the desktop metadata"
grep -q "<release version=\"$version\"" "$dest/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata has no release entry for $version"
for program in "${programs[@]}"; do
  page=$dest/usr/share/man/man1/$program.1.gz
  gzip -t "$page" || fail "$page is not compressed"
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$work/$program.txt") || fail "man cannot render $page"
  [ -z "$warnings" ] || fail "man warns about $program(1): $warnings"
  grep -q "^NAME" "$work/$program.txt" || fail "$program(1) has no NAME section"
  echo "   $program(1): $(wc -l <"$work/$program.txt") lines, no warnings"
done

echo "-- Debian package"
(cd "$linux" && cpack -G DEB >/dev/null)
deb=$linux/zelvan_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack made no $deb"
dpkg-deb -f "$deb" Package Version Depends | sed 's/^/   /'
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "the package's dependencies were not computed"
# Root is fine here: lintian only reads the package.
lintian --fail-on error --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2) | sed 's/^/   /' ||
  fail "lintian found errors in $deb"
dpkg-deb -x "$deb" "$work/deb"
# Without a display the dialog ends at once with 1, after the loader has found all its libraries.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/deb/usr/bin/zelvan" || status=$?
[ "$status" -eq 1 ] || fail "the package's zelvan ended with $status without a display, not 1"
printed=$("$work/deb/usr/bin/zelvan-cli" --version) || fail "the package's zelvan-cli --version failed"
grep -qF "$version" <<<"$printed" || fail "zelvan-cli --version printed \"$printed\", not $version"
echo "   unpacked: zelvan-cli --version: $printed"

echo "-- Windows archive"
(cd "$windows" && cpack -G ZIP >/dev/null)
zip=$windows/zelvan-$version-windows-x86.zip
[ -f "$zip" ] || fail "cpack made no $zip"
unzip -q "$zip" -d "$work/zip"
top=$work/zip/zelvan-$version-windows-x86
(cd "$work/zip" && find . -type f | sort | sed 's|^\./|   |')
system_dlls='^(kernel32|user32|gdi32|winmm|comdlg32|shell32|msvcrt)\.dll$'
for program in "${programs[@]}"; do
  exe=$top/$program.exe
  [ -f "$exe" ] || fail "the archive holds no $program.exe"
  dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  [ -n "$dlls" ] || fail "$program.exe imports no DLL at all: not a program?"
  others=$(grep -viE "$system_dlls" <<<"$dlls" || true)
  [ -z "$others" ] || fail "$program.exe imports DLLs that Windows does not bring: $others"
  echo "   $program.exe imports only $(tr '\n' ' ' <<<"$dlls")"
done
readme=$top/README.txt
[ -f "$readme" ] || fail "the archive holds no README.txt"
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has line ends without CR"
tr -d '\r' <"$readme" | cmp -s - "$root/README.md" || fail "README.txt is not README.md with CR LF line ends"
echo "   README.txt: README.md with CR LF, $(wc -l <"$readme") lines"
