#!/usr/bin/env bash
# Several zelvan-cli processes writing one output at once with --force, as a script started twice
# does: each writer ends with 0 or with a message on standard error, the output is afterwards the
# whole file of one of them, and no temporary of any of them is left beside it.
#   cli_concurrent_writers.sh PROGRAM [RUNNER] [ROUNDS] [WRITERS]
# RUNNER (scripts/wine-run for the Windows build) starts the program; under Wine every writer runs
# in the one wineserver, which keeps the share modes of them all.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [RUNNER] [ROUNDS] [WRITERS]" >&2; exit 1; }
program=$1 runner=${2:-} rounds=${3:-10} writers=${4:-8}
source "$(dirname "$0")/cli_common.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Each writer's own ringtone, and the file it writes alone: the output must be one of these.
mkdir alone
for w in $(seq 1 "$writers"); do
  printf 'Writer%s:d=4,o=5,b=%s:%s\n' "$w" $((100 + w)) "$(printf 'c,d,e,%.0s' $(seq 1 "$w"))g" >"in$w.txt"
  cli convert "in$w.txt" -o "alone/$w.rtx" </dev/null 2>/dev/null || fail "writer $w alone did not write"
done

for round in $(seq 1 "$rounds"); do
  mkdir "round$round"
  # An earlier output, so that every writer replaces a file.
  printf 'an earlier output\n' >"round$round/out.rtx"
  pids=()
  for w in $(seq 1 "$writers"); do
    cli convert "in$w.txt" -o "round$round/out.rtx" --force </dev/null >/dev/null 2>"err$round.$w.txt" &
    pids+=($!)
  done
  for w in $(seq 1 "$writers"); do
    code=0
    wait "${pids[w - 1]}" || code=$?
    # A clean failure names the output and says why, in the compilers' form, on one line.
    if [ "$code" -ne 0 ] && ! grep -Eq "^(zelvan-cli: )?round$round/out\.rtx: .+" "err$round.$w.txt"; then
      fail "round $round writer $w ended with $code without a message: $(head -c 300 "err$round.$w.txt")"
    elif [ "$code" -eq 0 ] && [ -s "err$round.$w.txt" ]; then
      fail "round $round writer $w succeeded with words on standard error: $(head -c 300 "err$round.$w.txt")"
    elif [ "$code" -ne 0 ]; then
      echo "round $round writer $w: $(head -n 1 "err$round.$w.txt")"
    fi
  done
  whole=no
  for w in $(seq 1 "$writers"); do
    cmp -s "round$round/out.rtx" "alone/$w.rtx" && whole=yes
  done
  [ "$whole" = yes ] || fail "round $round: the output is no writer's whole file: $(head -c 200 "round$round/out.rtx")"
  left=$(ls -A "round$round" | grep -vx 'out.rtx' | paste -sd ' ' -)
  [ -z "$left" ] || fail "round $round left beside the output: $left"
done

cli_passed "concurrent writers"
