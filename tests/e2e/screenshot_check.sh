#!/usr/bin/env bash
# The dialog as it is drawn: the real program on an X display without a window manager (its window
# is then exactly the client area), a ringtone typed in, the window grabbed and checked against the
# template: the contact link in pure blue, the Play bitmap's triangle centred on the Play button.
#   screenshot_check.sh PROGRAM DIALOG-SCREENSHOT-TOOL APP-FOLDER [RUNNER]
# APP-FOLDER holds zelvan.rc and images/play.bmp.
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_need_display "$0" "$@"

[ $# -ge 3 ] || e2e_fail "usage: $0 PROGRAM DIALOG-SCREENSHOT-TOOL APP-FOLDER [RUNNER]"
program=$1 tool=$2 app=$3 runner=${4:-}
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cd "$work"

# A device, so that Play is enabled and its bitmap drawn as it is.
e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
e2e_start "$work/alsa.conf" "$runner" "$program"
e2e_type 'x:d=8,o=5:c,d#,8e6'
# The typed keys are handled before the grab: wait until the dialog has drawn them and stays still.
grab() { "$tool" grab "$E2E_WINDOW" "$1" 2>>program.log; }
still() {
  grab a.png && sleep 0.2 && grab b.png && cmp -s a.png b.png
}
# A blinking caret can keep two grabs apart; the check looks past it.
e2e_wait_until 5 still || true
grab client.png || e2e_fail "cannot grab the dialog's window"
"$tool" check client.png "$app/zelvan.rc" "$app/images/play.bmp" || e2e_fail "the dialog is not drawn as the template says"
e2e_close
echo "PASS"
