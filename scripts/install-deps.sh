#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, without questions; returns at once when
# everything is there. "run" installs what building and starting the player needs, "test" adds the
# cross compiler, Wine, Xvfb, the WebAssembly tools, chromium, the tools the tests drive, those
# that check the packages and the shells that read the completions (zsh, fish), the independent
# readers of the formats (midicsv, python3-mido, gammu), and from the npm registry the browser
# test's driver and the JSON Schema validator, as tests/web/package-lock.json and
# tests/tools/package-lock.json pin them.
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(cmake ninja-build g++ qt6-base-dev libasound2-dev alsa-utils googletest libbenchmark-dev xvfb xauth
  libtomlplusplus-dev)
test_packages=("${run_packages[@]}" g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 xdotool x11-utils sox clang
  libclang-rt-14-dev jwm fonts-wine dpkg-dev file lintian desktop-file-utils appstream man-db groff-base unzip
  lld libc++-14-dev-wasm32 nodejs chromium midicsv python3-mido gammu vim patch xclip zsh fish pre-commit git)
# Debian's npm, unless the installed Node.js brings its own.
command -v npm >/dev/null || test_packages+=(npm)

# npm ci again in each test folder only when its lock file has changed since the last one.
npm_packages() {
  [ "$1" = test ] || return 0
  local folder
  for folder in tests/web tests/tools; do
    local lock=$folder/package-lock.json stamp=$folder/node_modules/.installed-lock
    cmp -s "$lock" "$stamp" && continue
    npm ci --prefix "$folder" --no-audit --no-fund --loglevel=error
    cp "$lock" "$stamp"
  done
}

case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  npm_packages "${1:-test}"
  exit 0
fi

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
npm_packages "${1:-test}"
