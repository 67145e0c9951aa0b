#!/usr/bin/env bash
# Export onto a full disk, end to end: a file song.wav on a small file system of its own (64 KB),
# the real program, a ringtone of about 127 KB typed into its text box, Alt+E, the file's name typed
# into the real save dialog with "Waveform Audio (.wav)" as its type, and Yes to the question
# whether to replace it. The write runs out of room: the program must show one "System error" box,
# leave song.wav byte for byte as it was and nothing beside it, and then close with exit code 0.
# Under Wine a write that runs out of room comes back short without failing, which is what this
# test is there to catch.
#   export_onto_full_disk.sh PROGRAM [RUNNER]
# Mounting the file system takes root; without it the test is skipped (exit code 77).
set -euo pipefail
. "$(dirname "$0")/e2e_common.sh"
e2e_need_display "$0" "$@"

[ $# -ge 1 ] || e2e_fail "usage: $0 PROGRAM [RUNNER]"
program=$1 runner=${2:-}
work=$(mktemp -d)
mkdir "$work/disk"
# A lazy unmount: the disk goes even while a program that has just ended still holds it.
trap 'e2e_cleanup; umount -l "$work/disk" 2>/dev/null || true; rm -rf "$work"' EXIT
if ! mount -t tmpfs -o size=64k,mode=0755 zelvan-full-disk "$work/disk" 2>/dev/null; then
  echo "SKIP: a 64 KB file system cannot be mounted here (it takes root)"
  exit 77
fi
cd "$work"

# Twelve quarter notes at 125 bpm: 12 x 10584 samples, a file of 127052 bytes.
ringtone='x:d=4,o=5:c,d,e,f,g,a,b,c6,d6,e6,f6,g6'
printf 'RIFF of an earlier export\n' >song.old
cp song.old disk/song.wav
typed_name=$(e2e_typed_name "$runner" "$work/disk/song.wav")
disk_files() {
  ls -A disk | paste -sd ' ' -
}

e2e_alsa_config "$work/alsa.conf" "$work/played.raw"
e2e_start "$work/alsa.conf" "$runner" "$program"
e2e_type "$ringtone"
e2e_export_wav_replacing "$typed_name"
error_box=$(e2e_find_window 60 '^System error$') ||
  e2e_fail "no \"System error\" box within 20 s of the Yes; the disk holds: $(disk_files), song.wav $(e2e_size_of disk/song.wav) bytes"
e2e_press_in_window "$error_box" Return || e2e_fail "the \"System error\" box stayed open after Enter"
! e2e_box_shown 1 || e2e_fail "a second \"System error\" box followed the first"
cmp song.old disk/song.wav || e2e_fail "the failed export changed song.wav: now $(e2e_size_of disk/song.wav) bytes"
[ "$(disk_files)" = song.wav ] || e2e_fail "the failed export left more than song.wav: $(disk_files)"
echo "Disk full: one \"System error\" box, song.wav as it was ($(e2e_size_of song.old) bytes), nothing beside it"
timeout 60 xdotool windowfocus --sync "$E2E_WINDOW" || e2e_fail "the dialog did not take the keyboard focus back"
e2e_close
echo "PASS"
