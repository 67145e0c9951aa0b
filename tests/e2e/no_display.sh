#!/usr/bin/env bash
# Started without any display, the Linux program ends at once, quietly and without crashing: there
# is nowhere to show a box, and it prints nothing to a terminal.
set -u
program=$1
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1 (134 is an abort, 124 a hang)"; exit 1; }
[ -z "$output" ] || { echo "FAIL: the program printed: $output"; exit 1; }
echo "PASS"
