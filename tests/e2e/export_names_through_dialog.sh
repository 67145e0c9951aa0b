#!/usr/bin/env bash
# Odd and long names typed into the real save dialog, one start of the program for each: every name
# gives the file or a box (the save dialog's own, its question, or the dialog's "System error" box),
# never nothing. Names about MAX_PATH long as the save dialog returns them, a deep folder, device
# names of Windows, trailing dots and blanks.
#   export_names_through_dialog.sh PROGRAM REFERENCE-TOOL [RUNNER]
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_begin "$0" "$@"
mkdir out
e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
# The folder as the save dialog returns it, separator included.
prefix=$(e2e_typed_name "$runner" "$work/out/")
pad() { printf "%$1s" '' | tr ' ' "$2"; }
# at_length LENGTH: a name in out/ that makes the returned path LENGTH characters long.
at_length() { echo "$work/out/x$(pad $(($1 - ${#prefix} - 1)) n)"; }
# deep_at LENGTH: a name "song" in a folder under out/ that makes the path LENGTH characters long.
deep_at() {
  local folder=$work/out typed=${#prefix}
  while [ $((typed + 61 + 5)) -lt "$1" ]; do folder=$folder/$(pad 60 d); typed=$((typed + 61)); done
  folder=$folder/$(pad $(($1 - typed - 5)) e)
  mkdir -p "$folder"
  echo "$folder/song"
}

box_shown() {
  local found name
  for found in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$found" != "$E2E_WINDOW" ] && [ "$found" != "$save_dialog" ] || continue
    name=$(xdotool getwindowname "$found" 2>/dev/null) || continue
    case $name in 'System error' | Error | 'Export ringtone to...') return 0 ;; esac
  done
  return 1
}
file_written() { [ -n "$(find out -type f -name '*.rtx' -size +0)" ]; }
answered() { file_written || box_shown; }

# One row: NAME (absolute), what it is. The outcome is printed; nothing at all fails the test.
row() {
  local name=$1 what=$2 typed
  typed=$(e2e_typed_name "$runner" "$name")
  e2e_start "$work/alsa.conf" "$runner" "$program"
  e2e_type 'x:d=4,o=5:c,d'
  e2e_key alt+e
  save_dialog=$(e2e_find_window 60 '^Export ringtone to\.\.\.$') || e2e_fail "Alt+E did not open the save dialog"
  timeout 60 xdotool windowfocus --sync "$save_dialog" || e2e_fail "the save dialog did not take the keyboard focus"
  xdotool type --delay 2 "$typed"
  e2e_key Return
  # Generous: under the sanitizers the save dialog takes its time over every typed character.
  e2e_wait_until 60 answered || e2e_fail "$what (${#typed} characters): neither a file nor a box within 60 s"
  if file_written; then
    echo "${#typed} characters, $what: written as $(find out -type f | sed 's|.*/||' | cut -c1-40)"
  else
    echo "${#typed} characters, $what: a box"
  fi
  kill "$E2E_PID" 2>/dev/null || true
  wait "$E2E_PID" 2>/dev/null || true
  E2E_PID=
  find out -mindepth 1 -type f -delete
}

row "$work/out/song" "a plain name"
row "$work/out/song." "a trailing dot"
row "$work/out/song " "a trailing blank"
row "$work/out/CON" "CON"
row "$work/out/NUL" "NUL"
row "$work/out/aux.wav" "aux.wav"
for length in 254 255 256 257 258 259 260; do
  row "$(at_length "$length")" "a long name"
done
for length in 250 257 258 259; do
  row "$(deep_at "$length")" "a deep folder"
done
if [ -z "$runner" ]; then
  row "$(at_length 261)" "a long name"
  row "$(at_length 300)" "a long name"
else
  # Wine's own save dialog keeps a typed path of 261 to about 271 characters open without a word,
  # and a longer one overruns its stack: the program gets no name to write or refuse.
  echo "261 characters and more: not typed under Wine, whose save dialog fails them itself"
fi
echo "PASS"
