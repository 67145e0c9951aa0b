#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, without questions; returns at once when
# everything is there. "run" installs what building and starting the player needs, "test" adds the
# cross compiler, Wine, Xvfb, the tools the tests drive and those that check the packages.
set -euo pipefail

run_packages=(cmake ninja-build g++ qt6-base-dev libasound2-dev alsa-utils googletest libbenchmark-dev xvfb xauth)
test_packages=("${run_packages[@]}" g++-mingw-w64-i686 wine wine32:i386 xdotool x11-utils sox clang
  libclang-rt-14-dev jwm fonts-wine dpkg-dev file lintian desktop-file-utils appstream man-db unzip)

case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
# Another install running at the same time (a second checkout's tests, the desktop's updater) holds
# the package lock for a while: wait for it instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${as_root[@]}" "${apt[@]}" update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
