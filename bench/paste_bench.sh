#!/usr/bin/env bash
# The dialog after a big paste: the real program on a virtual display, a text put on the X clipboard
# and pasted into the text box with Ctrl+V, then Alt+E; the figure is the time from Ctrl+V until the
# save dialog is shown, that is until the dialog answers again, against the same Alt+E with the text
# box empty. Each size is pasted in two shapes: one ringtone a line (the corpus repeated) and a
# single line. A run that does not answer within the limit is ended and reported as such.
#   bench/paste_bench.sh PROGRAM [RUNNER]    (RUNNER: scripts/wine-run for the Windows build)
# ZELVAN_PASTE_KB lists the sizes in KB (default "100 300 1024"), ZELVAN_PASTE_LIMIT the seconds a
# run may take (default 60).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/tests/e2e/e2e_common.sh"
e2e_need_display "$0" "$@"
command -v xclip >/dev/null || e2e_fail "xclip is missing (Debian package xclip)"
[ $# -ge 1 ] || e2e_fail "usage: $0 PROGRAM [RUNNER]"
program=$(realpath "$1") runner=${2:+$(realpath "$2")}
sizes=${ZELVAN_PASTE_KB:-100 300 1024}
limit=${ZELVAN_PASTE_LIMIT:-60}
work=$(mktemp -d)
clipboard=
trap 'e2e_cleanup; [ -z "$clipboard" ] || kill "$clipboard" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
e2e_alsa_config alsa.conf /dev/null

save_dialog_shown() { e2e_find_window 0 '^Export ringtone to\.\.\.$' >/dev/null; }

# answer_ms: Alt+E, then the milliseconds since $start until the save dialog is shown, which Esc
# then closes; empty when it is not shown within the limit.
answer_ms() {
  e2e_key alt+e
  e2e_wait_until "$limit" save_dialog_shown || return 0
  echo $(($(e2e_now_ms) - start))
  local dialog
  dialog=$(e2e_find_window 5 '^Export ringtone to\.\.\.$') && e2e_press_in_window "$dialog" Escape || true
}

# measure NAME FILE: one start of the program, FILE pasted; prints the figure.
measure() {
  local name=$1 file=$2 ms
  xclip -selection clipboard -quiet -i "$file" >/dev/null 2>&1 &
  clipboard=$!
  e2e_start alsa.conf "$runner" "$program"
  start=$(e2e_now_ms)
  e2e_key ctrl+v
  ms=$(answer_ms)
  if [ -n "$ms" ]; then
    # What the text box holds, copied back to the clipboard, beside the figure.
    timeout 10 xdotool windowfocus --sync "$E2E_WINDOW" || true
    e2e_key ctrl+a ctrl+c
    sleep 1
    local held
    held=$(timeout 60 xclip -selection clipboard -o 2>/dev/null | wc -c) || true
    printf '%-28s %8s ms  (the box holds %s of %s bytes)\n' "$name" "$ms" "$held" "$(e2e_size_of "$file")"
    e2e_close
  else
    printf '%-28s no answer within %s s\n' "$name" "$limit"
    kill "$E2E_PID" 2>/dev/null || true
    wait "$E2E_PID" 2>/dev/null || true
    E2E_PID=
  fi
  kill "$clipboard" 2>/dev/null || true
  wait "$clipboard" 2>/dev/null || true
  clipboard=
}

# The empty box: the time the save dialog itself takes to come up.
e2e_start alsa.conf "$runner" "$program"
start=$(e2e_now_ms)
ms=$(answer_ms)
printf '%-28s %8s ms\n' "empty text box" "${ms:-?}"
e2e_close

cat "$source_dir"/tests/corpus/*.txt | grep -v '^#' >corpus.txt
for kb in $sizes; do
  bytes=$((kb * 1024))
  while [ "$(e2e_size_of lines.txt)" -lt "$bytes" ]; do cat corpus.txt >>lines.txt; done
  head -c "$bytes" lines.txt >"lines-$kb.txt"
  tr '\n' ',' <"lines-$kb.txt" >"one-line-$kb.txt"
  measure "$kb KB, one ringtone a line" "lines-$kb.txt"
  measure "$kb KB, one line" "one-line-$kb.txt"
done
