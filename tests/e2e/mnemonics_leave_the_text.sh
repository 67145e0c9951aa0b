#!/usr/bin/env bash
# Mnemonics end to end: the real program, a ringtone typed into its text box, Alt+P (Play), Alt+P
# again while Play is disabled, Alt+S (Stop), and Alt+S again once Stop is disabled. Every Alt+letter
# is the dialog's, so the text must still be the ringtone as typed: exported as a WAV file through
# the save dialog, it must be the header and the samples of that ringtone byte for byte. Both builds
# run the same keys; the program must then close with exit code 0.
#   mnemonics_leave_the_text.sh PROGRAM REFERENCE-TOOL [RUNNER]
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_begin "$0" "$@"
mkdir exported

# Two whole notes: almost 4 s, so that the second Alt+P and the Alt+S come while it plays.
ringtone='x:d=1,o=5:c,d'
e2e_reference "$runner" "$reference_tool" "$work/song.ref" 10 "$ringtone" wav || e2e_fail "the reference tool failed"
typed_name=$(e2e_typed_name "$runner" "$work/exported/song")

e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
e2e_start "$work/alsa.conf" "$runner" "$program"
e2e_type "$ringtone"
e2e_key alt+p
e2e_wait_until 60 e2e_holds played.raw 1 || e2e_fail "Alt+P played nothing within 60 s"
e2e_key alt+p
e2e_key alt+s
# Stop is disabled again once the device has let go of the buffer.
sleep 1
e2e_key alt+s
e2e_export_wav "$typed_name"
# The file is replaced whole, by a rename, once written: when it is there, it is complete.
e2e_wait_until 60 test -e exported/song.wav || e2e_fail "no exported/song.wav within 60 s; the folder holds: $(ls -A exported)"
cmp song.ref exported/song.wav ||
  e2e_fail "the exported ringtone differs from \"$ringtone\": a letter of the keys reached the text box"
echo "After Alt+P, Alt+P, Alt+S, Alt+S the text is still \"$ringtone\""
e2e_close
echo "PASS"
