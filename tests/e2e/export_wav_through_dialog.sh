#!/usr/bin/env bash
# WAV export end to end: the real program, a ringtone typed into its text box, Alt+E for
# "&Export...", a name without extension typed into the real save dialog ("Export ringtone to...")
# and "Waveform Audio (.wav)" chosen as its type. The file must be the name with ".wav" appended,
# holding a 44-byte RIFF/WAVE header and the rendered samples byte for byte, alone in its folder;
# the program must then close with exit code 0.
#   export_wav_through_dialog.sh PROGRAM REFERENCE-TOOL [RUNNER]
# RUNNER (scripts/wine-run for the Windows build) starts both programs; under Wine the dialog is the
# system's own, on Linux the layer's.
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_begin "$0" "$@"
mkdir exported

# The thirty-second note (1323 samples at 125 bpm) makes the sample count odd: no pad byte may follow.
ringtone='x:d=8,o=5:c,d#,8e6,32g'
e2e_reference "$runner" "$reference_tool" "$work/song.ref" 10 "$ringtone" wav || e2e_fail "the reference tool failed"
typed_name=$(e2e_typed_name "$runner" "$work/exported/song")

e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
e2e_start "$work/alsa.conf" "$runner" "$program"
e2e_type "$ringtone"
e2e_export_wav "$typed_name"

e2e_wait_until 60 e2e_holds exported/song.wav "$(e2e_size_of song.ref)" ||
  e2e_fail "no complete exported/song.wav within 20 s of Enter; the folder holds: $(ls -A exported)"
dialog_gone() { ! e2e_find_window 0 '^Export ringtone to\.\.\.$' >/dev/null; }
e2e_wait_until 60 dialog_gone || e2e_fail "the save dialog stayed open after the export"
cmp song.ref exported/song.wav || e2e_fail "exported/song.wav differs from the header and the rendered samples"
[ "$(ls -A exported)" = song.wav ] || e2e_fail "the export left more than song.wav: $(ls -A exported)"
echo "Exported: song.wav, $(e2e_size_of exported/song.wav) bytes, identical to the header and the rendered samples"
# The command line converts the same text to the same bytes (ZELVAN_CLI names the program).
if [ -n "${ZELVAN_CLI:-}" ]; then
  if [ -n "$runner" ]; then "$runner" "$ZELVAN_CLI" convert -e "$ringtone" -o cli.wav; else "$ZELVAN_CLI" convert -e "$ringtone" -o cli.wav; fi ||
    e2e_fail "zelvan-cli convert failed"
  cmp exported/song.wav cli.wav || e2e_fail "zelvan-cli's song differs from the dialog's export"
  echo "zelvan-cli convert: the same bytes"
fi
e2e_close
echo "PASS"
