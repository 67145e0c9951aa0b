#!/usr/bin/env bash
# How check, fix and --lines grow with the text: each size's seconds and peak memory
# (/usr/bin/time -v's maximum resident set), min / median / max of ROUNDS runs, for
#   check        one long RTTTL ringtone with a finding every few notes (its notes drawn from a fixed
#                sequence of the shapes real collections write: octaves, dots, sharps, '_', blanks);
#   check-composer the same for one long composer text;
#   fix          the same ringtone repaired to a file (--force), what a text of findings costs it;
#   check-lines  a collection, one ringtone a line (the held-out collection, bench/collection, over
#                and over), check --lines;
#   convert-lines the same collection, convert --lines to .rtx files in a fresh folder.
# With a second program (an older build, say) both run at each size, their order flipped every
# round, and each round's ratio of the first to the second is printed too. The load average is
# printed before and after: on a busy machine the seconds say little, the ratios more.
#   bench/text_scaling.sh [PROGRAM [OTHER-PROGRAM]]   (ROUNDS=N, default 3; SIZES="1 3 10 ..." in MB,
#                                                      default "1 3 10 30 100"; CASES="check
#                                                      check-composer fix check-lines convert-lines",
#                                                      the default, or some)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
programs=("$(realpath "${1:-$source_dir/build/linux/cli/zelvan-cli}")")
[ $# -ge 2 ] && programs+=("$(realpath "$2")")
rounds=${ROUNDS:-3}
sizes=${SIZES:-1 3 10 30 100}
cases=${CASES:-check check-composer fix check-lines convert-lines}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# stats VALUE...: min / median / max.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%9.3f %9.3f %9.3f", v[1], median, v[NR] }'
}

# The inputs of a size: one ringtone of MB megabytes, and a collection of as many.
make_inputs() {
  LC_ALL=C awk -v bytes=$(($1 * 1000000)) 'BEGIN {
    split("8c6 g#5 4a. 16c.5 c6. 8 d e;f 16p b#5 a_5 8eb 32d#.6 2f6", shapes, " ")
    printf "Long:d=4,o=5,b=120:"; size = 19; state = 7
    while (size < bytes) { state = (state * 1103515245 + 12345) % 2147483648; note = shapes[int(state / 65536) % 14 + 1]
      printf "%s,", note; size += length(note) + 1 }
    print "c" }' >long.txt
  LC_ALL=C awk -v bytes=$(($1 * 1000000)) 'BEGIN {
    split("8c2 16#d1 4.e2 8 c2 c2# 16a#1 4- 8#.c2 x 32f3 2.#g1 16e3", shapes, " ")
    size = 0; state = 11
    while (size < bytes) { state = (state * 1103515245 + 12345) % 2147483648; note = shapes[int(state / 65536) % 13 + 1]
      printf "%s ", note; size += length(note) + 1 }
    print "4c2" }' >composer.txt
  while [ "$(stat -c %s lines.txt 2>/dev/null || echo 0)" -lt $(($1 * 1000000)) ]; do
    cat "$source_dir/bench/collection/rtttl.txt" >>lines.txt
  done
  head -c $(($1 * 1000000)) lines.txt | sed '$d' >collection.txt
}

# command CASE PROGRAM: the case's command line in cmd.
command() {
  case $1 in
    check) cmd=("$2" check long.txt) ;;
    check-composer) cmd=("$2" check composer.txt) ;;
    fix) cmd=("$2" fix long.txt -o fixed.txt --force) ;;
    check-lines) cmd=("$2" check --lines collection.txt) ;;
    convert-lines) cmd=("$2" convert --lines collection.txt --type rtx -o out/) ;;
  esac
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"
printf '%-14s %5s %-3s %29s %29s %29s\n' case MB run "seconds min/med/max" "peak MB min/med/max" "1 / 2 per round"
for mb in $sizes; do
  rm -f lines.txt
  make_inputs "$mb"
  for c in $cases; do
    declare -A seconds=() peaks=()
    for round in $(seq "$rounds"); do
      order=("${!programs[@]}")
      ((round % 2)) || order=($(printf '%s\n' "${order[@]}" | sort -rn))
      for p in "${order[@]}"; do
        command "$c" "${programs[$p]}"
        rm -rf out fixed.txt
        start=${EPOCHREALTIME/./}
        /usr/bin/time -v -o time.txt "${cmd[@]}" >/dev/null 2>&1 || true
        seconds[$p]+="$(awk -v us=$((${EPOCHREALTIME/./} - start)) 'BEGIN { print us / 1e6 }') "
        peaks[$p]+="$(awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }' time.txt) "
      done
    done
    ratios=""
    if [ ${#programs[@]} = 2 ]; then
      read -ra a <<<"${seconds[0]}"
      read -ra b <<<"${seconds[1]}"
      for i in "${!a[@]}"; do ratios+="$(awk -v a="${a[$i]}" -v b="${b[$i]}" 'BEGIN { print a / b }') "; done
    fi
    for p in "${!programs[@]}"; do
      printf '%-14s %5s %-3s %s %s %s\n' "$c" "$mb" "$((p + 1))" "$(stats ${seconds[$p]})" "$(stats ${peaks[$p]})" \
        "$([ -n "$ratios" ] && [ "$p" = 0 ] && stats $ratios || true)"
    done
    unset seconds peaks
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for p in "${!programs[@]}"; do echo "program $((p + 1)): ${programs[$p]}"; done
