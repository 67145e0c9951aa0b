#!/usr/bin/env bash
# How a convert batch grows with its size: 1 to 100,000 ringtones, one a line (the corpus's RTTTL
# lines over and over, so that names repeat as in real collections), to .rtx files in a new
# folder; each size's time, files a second and peak memory (/usr/bin/time -v's maximum resident
# set; the time is the shell's around it) as min / median / max of ROUNDS runs, each program on a fresh folder. With a second
# program (an older build, say) both run in alternating order at each size. Beside them, the floor:
# write_files (bench/write_files.c) writing the same files under the same names with the same safe
# replacement in one process, in the same flipped order, so that what the folder costs at a size is
# told from what the program does. PROGRAM is run as given, ARGS (say "-j 1") added to each
# convert; LINES names another collection, one ringtone a line (bench/collection/rtttl.txt, the
# held-out one, say). The load average is printed before and after.
#   bench/batch_scaling.sh [PROGRAM [OTHER-PROGRAM]]  (ROUNDS=N, default 3; SIZES="1 10 ...";
#                                                      ARGS="..."; TYPE=rtx|wav|txt; LINES=FILE)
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
grep '[^[:space:]]' "${LINES:-$source_dir/tests/corpus/rtttl.txt}" >lines.txt
"${CC:-cc}" -O2 -pthread -o write_files "$source_dir/bench/write_files.c"
floor=${#programs[@]}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"

# stats VALUE...: min / median / max.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%10.3f %10.3f %10.3f", v[1], median, v[NR] }'
}

printf '%-8s %-10s %32s %32s %32s\n' ringtones program "seconds min/med/max" "files/s min/med/max" "peak MB min/med/max"
for n in $sizes; do
  awk -v n="$n" '{ l[NR] = $0 } END { for (i = 0; i < n; ++i) print l[i % NR + 1] }' lines.txt >input.txt
  # The floor's files: the first program's, their sizes and names in a manifest, their bytes in a blob.
  rm -rf out
  "${programs[0]}" convert --lines input.txt --type "$type" "${extra[@]}" -o out >/dev/null 2>&1 || true
  (cd out && find . -type f -printf '%s %P\n' | sort -k2) >manifest.txt
  (cd out && cut -d' ' -f2- ../manifest.txt | tr '\n' '\0' | xargs -0 cat) >blob.bin
  declare -A seconds=() rates=() peaks=()
  for round in $(seq "$rounds"); do
    order=("${!programs[@]}" "$floor")
    ((round % 2)) || order=($(printf '%s\n' "${order[@]}" | sort -rn))
    for p in "${order[@]}"; do
      rm -rf out
      if [ "$p" = "$floor" ]; then
        run=(./write_files manifest.txt blob.bin out)
      else
        run=("${programs[$p]}" convert --lines input.txt --type "$type" "${extra[@]}" -o out)
      fi
      start=${EPOCHREALTIME/./}
      /usr/bin/time -v -o time.txt "${run[@]}" >/dev/null 2>err.txt || head -3 err.txt >&2
      files=$(find out -type f | wc -l)
      s=$(awk -v us=$((${EPOCHREALTIME/./} - start)) 'BEGIN { print us / 1e6 }')
      kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
      seconds[$p]+="$s " rates[$p]+="$(awk -v f="$files" -v s="$s" 'BEGIN { print (s > 0 ? f / s : 0) }') "
      peaks[$p]+="$(awk -v k="$kb" 'BEGIN { print k / 1024 }') "
    done
  done
  for p in "${!programs[@]}" "$floor"; do
    label=$((p + 1))
    [ "$p" = "$floor" ] && label=floor
    printf '%-8s %-10s %s %s %s\n' "$n" "$label" "$(stats ${seconds[$p]})" "$(stats ${rates[$p]})" "$(stats ${peaks[$p]})"
  done
  unset seconds rates peaks
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for p in "${!programs[@]}"; do echo "program $((p + 1)): ${programs[$p]} ${extra[*]}"; done
echo "floor: write_files, the first program's files with the same safe replacement, in one process"
