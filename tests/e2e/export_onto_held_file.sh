#!/usr/bin/env bash
# Export onto a file that another program holds open and shares with no one, end to end under
# Wine: the real program, a ringtone typed into its text box, Alt+E, the earlier file's name typed
# into the real save dialog with "Waveform Audio (.wav)" as its type, and Yes to the dialog's
# question whether to replace it. The program must show one "System error" box and leave the
# earlier file byte for byte as it was, with no other file beside it. Once the other program has
# let go, the same dialog exports onto the same name: the file becomes the header and the rendered
# samples, so the refusal came from the hold and the dialog survived it. The program must then
# close with exit code 0.
#   export_onto_held_file.sh PROGRAM HOLDER REFERENCE-TOOL RUNNER
# HOLDER is hold_file; RUNNER (scripts/wine-run) starts all three programs in one wineserver, which
# keeps the share modes of every program it runs.
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_need_display "$0" "$@"

[ $# -eq 4 ] || e2e_fail "usage: $0 PROGRAM HOLDER REFERENCE-TOOL RUNNER"
program=$1 holder=$2 reference_tool=$3 runner=$4
work=$(mktemp -d)
holder_pid=
# The holder lets go when the stop file appears; a holder that does not is killed.
stop_holder() {
  [ -n "$holder_pid" ] || return 0
  touch "$work/stop"
  holder_ended() { ! grep -qx "$holder_pid" <<<"$(jobs -rp)"; }
  e2e_wait_until 60 holder_ended || kill "$holder_pid" 2>/dev/null || true
  local code=0
  wait "$holder_pid" || code=$?
  holder_pid=
  return "$code"
}
trap 'e2e_cleanup; stop_holder || true; rm -rf "$work"' EXIT
cd "$work"
mkdir exported

ringtone='x:d=8,o=5:c,d#,8e6,32g'
e2e_reference "$runner" "$reference_tool" "$work/song.ref" 10 "$ringtone" wav || e2e_fail "the reference tool failed"
# The earlier file: shorter than the export, so that a write of any part of it would show.
printf 'RIFF of an earlier export\n' >song.old
cp song.old exported/song.wav
typed_name=$(e2e_typed_name "$runner" "$work/exported/song.wav")
# The names in the folder, on one line.
exported_files() {
  ls -A exported | paste -sd ' ' -
}

"$runner" "$holder" exported/song.wav held stop 2>>program.log &
holder_pid=$!
holding() { [ -e held ] || ! grep -qx "$holder_pid" <<<"$(jobs -rp)"; }
e2e_wait_until 60 holding || e2e_fail "hold_file did not take hold of exported/song.wav within 60 s"
[ -e held ] || e2e_fail "hold_file ended without taking hold of exported/song.wav"

e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
e2e_start "$work/alsa.conf" "$runner" "$program"
e2e_type "$ringtone"
e2e_export_wav_replacing "$typed_name"
error_box=$(e2e_find_window 60 '^System error$') ||
  e2e_fail "no \"System error\" box within 20 s of the Yes; the folder holds: $(exported_files)"
e2e_press_in_window "$error_box" Return || e2e_fail "the \"System error\" box stayed open after Enter"
# One box: a second one is given time to show.
! e2e_box_shown 1 || e2e_fail "a second \"System error\" box followed the first"
dialog_gone() { ! e2e_find_window 0 '^Export ringtone to\.\.\.$' >/dev/null; }
dialog_gone || e2e_fail "the save dialog stayed open after the refused export"
cmp song.old exported/song.wav || e2e_fail "the refused export changed the held exported/song.wav"
[ "$(exported_files)" = song.wav ] || e2e_fail "the refused export left more than song.wav: $(exported_files)"
stop_holder || e2e_fail "hold_file did not end well"
cmp song.old exported/song.wav || e2e_fail "exported/song.wav changed once hold_file let go of it"
echo "Refused: one \"System error\" box, exported/song.wav as it was ($(e2e_size_of song.old) bytes), nothing beside it"

timeout 60 xdotool windowfocus --sync "$E2E_WINDOW" || e2e_fail "the dialog did not take the keyboard focus back"
e2e_export_wav_replacing "$typed_name"
e2e_wait_until 60 e2e_holds exported/song.wav "$(e2e_size_of song.ref)" ||
  e2e_fail "no complete exported/song.wav within 20 s of the second Yes; the folder holds: $(exported_files)"
e2e_wait_until 60 dialog_gone || e2e_fail "the save dialog stayed open after the second export"
! e2e_box_shown 1 || e2e_fail "the second export showed a \"System error\" box"
cmp song.ref exported/song.wav || e2e_fail "the second export differs from the header and the rendered samples"
[ "$(exported_files)" = song.wav ] || e2e_fail "the second export left more than song.wav: $(exported_files)"
echo "Exported once released: song.wav, $(e2e_size_of exported/song.wav) bytes, identical to the header and the rendered samples"
e2e_close
echo "PASS"
