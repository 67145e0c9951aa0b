#!/usr/bin/env bash
# What a desktop reads from the running dialog to put a name and an icon on its taskbar entry and to
# match it to the menu entry: the class of WM_CLASS is the desktop entry's StartupWMClass and its
# Name, and the window's icon comes in every size of the icon theme, not the dialog's 16 x 16 alone.
#   desktop_identity.sh PROGRAM DESKTOP-ENTRY
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_need_display "$0" "$@"

[ $# -eq 2 ] || e2e_fail "usage: $0 PROGRAM DESKTOP-ENTRY"
program=$1 entry=$2
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cd "$work"

key() { sed -n "s/^$1=//p" "$entry"; }
name=$(key Name) wm_class=$(key StartupWMClass)
[ -n "$wm_class" ] || e2e_fail "$entry has no StartupWMClass"
[ "$name" = "$wm_class" ] || e2e_fail "the entry's Name \"$name\" and StartupWMClass \"$wm_class\" differ"

e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
e2e_start "$work/alsa.conf" "" "$program"
class=$(xprop -id "$E2E_WINDOW" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$(basename "$program")\", \"$wm_class\"" ] ||
  e2e_fail "the dialog's $class does not name the class \"$wm_class\""
# Every icon of the property, however long it is.
sizes=$(xprop -id "$E2E_WINDOW" -len 100000000 -notype _NET_WM_ICON | grep -a -o 'Icon ([0-9]* x [0-9]*)' |
  sed 's/Icon (\([0-9]*\) x \([0-9]*\))/\1x\2/' | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 32x32 48x48 64x64 128x128 256x256 " ] ||
  e2e_fail "the dialog's icon comes in the sizes \"$sizes\", not 16 to 256"
e2e_close
echo "PASS"
