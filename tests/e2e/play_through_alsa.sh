#!/usr/bin/env bash
# Play and Stop end to end: the real program, its ALSA default device a file PCM, a ringtone typed
# into its text box and played with Enter. What reached ALSA must be the rendered samples byte for
# byte; Esc during a long ringtone must cut it short, with what was played still a true beginning of
# the samples, and leave Play ready for another go. Both times the program must close with exit
# code 0.
#   play_through_alsa.sh PROGRAM REFERENCE-TOOL [RUNNER]
# RUNNER (scripts/wine-run for the Windows build) starts both programs.
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_begin "$0" "$@"

# Three eighth notes at the default 125 bpm: 3 x 5292 samples.
short_ringtone='x:d=8,o=5:c,d#,8e6'
# About 9.6 s of quarter notes, so that Stop comes long before the end.
long_ringtone='long:d=4,o=6:c,d,e,f,g,a,b,c7,b,a,g,f,e,d,c,d,e,f,g,a'

e2e_reference "$runner" "$reference_tool" "$work/short.ref" 10 "$short_ringtone" || e2e_fail "the reference tool failed"
e2e_reference "$runner" "$reference_tool" "$work/long.ref" 10 "$long_ringtone" || e2e_fail "the reference tool failed"
[ "$(e2e_size_of short.ref)" -eq 15876 ] || e2e_fail "the reference holds $(e2e_size_of short.ref) samples, not 15876"

# Play to the end.
e2e_alsa_config "$work/short.conf" "$work/short.raw"
e2e_start "$work/short.conf" "$runner" "$program"
e2e_type "$short_ringtone"
e2e_key Return
pressed=$(e2e_now_ms)
e2e_wait_until 60 e2e_holds short.raw 1 || e2e_fail "no sample reached ALSA within 60 s of Enter"
echo "Play to first sample at ALSA: $(($(e2e_now_ms) - pressed)) ms"
expected=$(e2e_size_of short.ref)
e2e_wait_until 60 e2e_holds short.raw "$expected" ||
  e2e_fail "only $(e2e_size_of short.raw) of $expected bytes reached ALSA within 10 s"
# Nothing may follow the samples: give the device time to show anything extra.
sleep 0.5
cmp short.ref short.raw || e2e_fail "the bytes that reached ALSA differ from the rendered samples"
e2e_close
echo "Played: $expected bytes, identical to the rendered samples"

# Stop a long ringtone with Esc.
e2e_alsa_config "$work/long.conf" "$work/long.raw"
e2e_start "$work/long.conf" "$runner" "$program"
e2e_type "$long_ringtone"
e2e_key Return
# A quarter of a second of sound first, so that Stop meets a playback under way.
e2e_wait_until 60 e2e_holds long.raw 5512 || e2e_fail "the long ringtone did not start playing within 60 s"
e2e_key Escape
# Stopped means the count stays the same for half a second.
settled() {
  local before
  before=$(e2e_size_of long.raw)
  sleep 0.5
  [ "$(e2e_size_of long.raw)" -eq "$before" ]
}
e2e_wait_until 60 settled || e2e_fail "sound still reached ALSA 60 s after Esc"
played=$(e2e_size_of long.raw)
whole=$(e2e_size_of long.ref)
[ "$played" -lt "$whole" ] || e2e_fail "Esc did not cut the ringtone short: all $whole bytes reached ALSA"
# A device may write silence (128) out to the end of its period after the reset: the played bytes
# are the beginning of the samples, and whatever follows them is silence.
starts_the_samples() {
  local size differ
  size=$(e2e_size_of long.raw)
  differ=$(cmp -n "$size" long.ref long.raw 2>/dev/null | awk '{print $5}' | tr -d ,)
  [ -z "$differ" ] || [ "$(tail -c +"$differ" long.raw | LC_ALL=C tr -d '\200' | wc -c)" -eq 0 ]
}
starts_the_samples || e2e_fail "the $played bytes played before Esc are not the beginning of the samples"
echo "Stopped: $played of $whole bytes reached ALSA"

# Stop has brought the dialog back to Idle: Enter plays again, from the start (the device creates
# its file afresh), and Esc stops again.
rm long.raw
e2e_key Return
e2e_wait_until 60 e2e_holds long.raw 5512 || e2e_fail "Enter after Stop did not play again within 60 s"
e2e_key Escape
e2e_wait_until 60 settled || e2e_fail "sound still reached ALSA 60 s after the second Esc"
played=$(e2e_size_of long.raw)
[ "$played" -lt "$whole" ] || e2e_fail "the second Esc did not cut the ringtone short"
starts_the_samples || e2e_fail "the second playback did not start at the beginning of the samples"
echo "Played again and stopped: $played of $whole bytes"
e2e_close
echo "PASS"
