#!/usr/bin/env bash
# How a convert batch grows with its size: 1 to 100,000 ringtones, one a line (the corpus's RTTTL
# lines over and over, so that names repeat as in real collections), to .rtx files in a new
# folder; each size's time, files a second and peak memory (/usr/bin/time -v's maximum resident
# set; the time is the shell's around it) as min / median / max of ROUNDS runs, each program on a fresh folder. With a second
# program (an older build, say) both run in alternating order at each size. PROGRAM is run as
# given, ARGS (say "-j 1") added to each convert.
#   bench/batch_scaling.sh [PROGRAM [OTHER-PROGRAM]]  (ROUNDS=N, default 3; SIZES="1 10 ...";
#                                                      ARGS="..."; TYPE=rtx|wav|txt)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
programs=("$(realpath "${1:-$source_dir/build/linux/cli/zelvan-cli}")")
[ $# -ge 2 ] && programs+=("$(realpath "$2")")
rounds=${ROUNDS:-3}
sizes=${SIZES:-1 10 100 1000 10000 100000}
type=${TYPE:-rtx}
read -ra extra <<<"${ARGS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
grep '[^[:space:]]' "$source_dir/tests/corpus/rtttl.txt" >lines.txt

# stats VALUE...: min / median / max.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%10.3f %10.3f %10.3f", v[1], median, v[NR] }'
}

printf '%-8s %-10s %32s %32s %32s\n' ringtones program "seconds min/med/max" "files/s min/med/max" "peak MB min/med/max"
for n in $sizes; do
  awk -v n="$n" '{ l[NR] = $0 } END { for (i = 0; i < n; ++i) print l[i % NR + 1] }' lines.txt >input.txt
  declare -A seconds=() rates=() peaks=()
  for round in $(seq "$rounds"); do
    order=("${!programs[@]}")
    ((round % 2)) || order=($(printf '%s\n' "${order[@]}" | sort -rn))
    for p in "${order[@]}"; do
      rm -rf out
      start=${EPOCHREALTIME/./}
      /usr/bin/time -v -o time.txt "${programs[$p]}" convert --lines input.txt --type "$type" "${extra[@]}" \
        -o out >/dev/null 2>err.txt || head -3 err.txt >&2
      files=$(find out -type f | wc -l)
      s=$(awk -v us=$((${EPOCHREALTIME/./} - start)) 'BEGIN { print us / 1e6 }')
      kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
      seconds[$p]+="$s " rates[$p]+="$(awk -v f="$files" -v s="$s" 'BEGIN { print (s > 0 ? f / s : 0) }') "
      peaks[$p]+="$(awk -v k="$kb" 'BEGIN { print k / 1024 }') "
    done
  done
  for p in "${!programs[@]}"; do
    printf '%-8s %-10s %s %s %s\n' "$n" "$((p + 1))" "$(stats ${seconds[$p]})" "$(stats ${rates[$p]})" "$(stats ${peaks[$p]})"
  done
  unset seconds rates peaks
done
for p in "${!programs[@]}"; do echo "program $((p + 1)): ${programs[$p]} ${extra[*]}"; done
