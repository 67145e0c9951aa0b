#!/usr/bin/env bash
# Pictures of the dialog with a ringtone typed in, on both platforms, and of the web page, for the
# README:
#   docs/screenshot-linux.png    the Linux build under a small window manager on Xvfb, with its frame;
#   docs/screenshot-windows.png  the Windows build under Wine on Xvfb, in Wine's own desktop, which
#                                draws the caption as Windows does;
#   docs/screenshot-web.png      the web page in headless chromium while it plays.
# Before each picture the dialog's client area is checked against the template (the link in pure
# blue, the Play bitmap on its button) by tests/e2e/screenshot_check.sh.
# Builds with the presets; ZELVAN_LINUX_BUILD and ZELVAN_WINDOWS_BUILD name other, built, folders.
# Needs jwm for the Linux frame, and Wine's own fonts (fonts-wine) for a caption as on Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

for tool in xvfb-run xdotool jwm wine; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool: scripts/install-deps.sh test" >&2; exit 1; }
done
[ -e /usr/share/wine/fonts/marlett.ttf ] ||
  echo "Note: without fonts-wine, Wine draws the caption buttons as letters: scripts/install-deps.sh test" >&2

if [ -z "${ZELVAN_SCREENSHOTS_ON_XVFB:-}" ]; then
  linux_build=${ZELVAN_LINUX_BUILD:-}
  windows_build=${ZELVAN_WINDOWS_BUILD:-}
  if [ -z "$linux_build" ]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target zelvan dialog_screenshot
    linux_build=$root/build/linux
  fi
  if [ -z "$windows_build" ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target zelvan
    windows_build=$root/build/windows
  fi
  export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
  export ZELVAN_LINUX_PROGRAM=$linux_build/app/zelvan ZELVAN_WINDOWS_PROGRAM=$windows_build/app/zelvan.exe
  export ZELVAN_TOOL=$linux_build/tests/dialog_screenshot ZELVAN_SCREENSHOTS_ON_XVFB=1
  mkdir -p docs
  # The rest runs on one X server of its own; the window manager and Wine's desktop take turns on it.
  xvfb-run -a -s "-screen 0 480x360x24 -nolisten tcp -noreset" bash "$0"
  # The web page while it plays, in headless chromium (no display needed).
  cmake --preset web >/dev/null
  cmake --build --preset web
  node tests/web/screenshot.mjs build/web/site docs/screenshot-web.png
  echo "Wrote docs/screenshot-linux.png, docs/screenshot-windows.png and docs/screenshot-web.png"
  exit 0
fi

ZELVAN_ROOT=$root
. "$ZELVAN_ROOT/tests/e2e/e2e_common.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
ringtone='Morning:d=8,o=5:g,e,c6,e,g,4c.6,p,a,f,d6,f,a,4d.6,p,b,g,e6,g,b,2c6'
check() { bash "$ZELVAN_ROOT/tests/e2e/screenshot_check.sh" "$@" "$ZELVAN_TOOL" "$ZELVAN_ROOT/app" "${runner[@]}"; }

echo "== Linux"
runner=()
check "$ZELVAN_LINUX_PROGRAM"
cat >jwmrc <<'RC'
<?xml version="1.0"?>
<JWM>
  <Desktops width="1" height="1"><Background type="solid">#3a6ea5</Background></Desktops>
  <WindowStyle>
    <Font>Sans-9</Font>
    <Width>4</Width>
    <Height>22</Height>
    <Active><Foreground>#ffffff</Foreground><Background>#0a246a:#a6caf0</Background></Active>
  </WindowStyle>
</JWM>
RC
jwm -f jwmrc 2>>program.log &
wm=$!
e2e_wait_until 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || e2e_fail "the window manager did not start"
e2e_start "$work/alsa.conf" "" "$ZELVAN_LINUX_PROGRAM"
e2e_type "$ringtone"
# The window manager frames the dialog a moment after it is mapped; then the screen stays still.
framed() { xprop -id "$E2E_WINDOW" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
e2e_wait_until 10 framed || e2e_fail "the window manager did not frame the dialog"
sleep 0.5
"$ZELVAN_TOOL" grab 0 "$ZELVAN_ROOT/docs/screenshot-linux.png" trim
e2e_close
kill "$wm"
wait "$wm" 2>/dev/null || true
wm=

echo "== Windows, under Wine"
runner=("$ZELVAN_ROOT/scripts/wine-run")
check "$ZELVAN_WINDOWS_PROGRAM"
ALSA_CONFIG_PATH=$work/alsa.conf "$ZELVAN_ROOT/scripts/wine-run" explorer /desktop=Zelvan,480x360 \
  "$ZELVAN_WINDOWS_PROGRAM" 2>>program.log &
E2E_PID=$!
# On Wine's desktop the dialog's window holds its frame and caption too.
E2E_WINDOW=$(e2e_find_window 60 '^Zelvan Ringtone Player$') ||
  e2e_fail "the dialog did not appear on Wine's desktop"
# A click in the middle puts the caret in the text box. Wine's desktop on a display without a window
# manager never makes its windows active, so the caption is drawn in its inactive colours. The
# keyboard focus stays Xvfb's default, the window under the pointer: there Alt+F4 closes the dialog,
# where a focus given to Wine's window explicitly would lose the Alt key.
read -r width height < <(xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
xdotool mousemove --window "$E2E_WINDOW" $((width / 2)) $((height / 2)) click 1
e2e_type "$ringtone"
# The pointer leaves the picture.
xdotool mousemove 479 359
sleep 0.5
"$ZELVAN_TOOL" grab "$E2E_WINDOW" "$ZELVAN_ROOT/docs/screenshot-windows.png"
xdotool key alt+F4
e2e_wait_until 15 e2e_ended || e2e_fail "the program did not end within 15 s of Alt+F4"
