#!/usr/bin/env bash
# The command-line program's figures: a batch of the whole corpus to WAV files in one process
# against writing the same bytes to as many files with plain write() (python's os.write, in the
# same run), and against one sox process a ringtone of the same length; start-up against
# /bin/true; and from play to the first sample at ALSA (a file PCM).
#   bench/cli_bench.sh [PROGRAM]    (default build/linux/cli/zelvan-cli)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$source_dir/build/linux/cli/zelvan-cli}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat "$source_dir"/tests/corpus/*.txt >corpus.txt
now() { date +%s%N; }
ms() { echo "scale=1; ($2 - $1) / 1000000" | bc; }

start=$(now)
# Lines without a note are reported and left out, as for any batch.
"$program" convert --lines corpus.txt --type wav -o wav 2>/dev/null || true
cli=$(now)
count=$(ls wav | wc -l)
bytes=$(cat wav/* | wc -c)
python3 - "$work" <<'PY'
import os, sys, time
work = sys.argv[1]
files = sorted(os.listdir(f"{work}/wav"))
data = [open(f"{work}/wav/{f}", "rb").read() for f in files]
os.mkdir(f"{work}/plain")
start = time.perf_counter_ns()
for name, content in zip(files, data):
    fd = os.open(f"{work}/plain/{name}", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
    os.write(fd, content)
    os.close(fd)
open(f"{work}/plain.ns", "w").write(str(time.perf_counter_ns() - start))
PY
plain=$(cat plain.ns)
cli_ns=$((cli - start))
echo "batch: $count ringtones, $((bytes / 1000000)) MB of WAV: zelvan-cli $(ms 0 $cli_ns) ms," \
  "plain write() of the same bytes $(ms 0 $plain) ms, ratio $(echo "scale=2; $cli_ns / $plain" | bc)"

if command -v sox >/dev/null; then
  mkdir sox
  start=$(now)
  for f in wav/*; do
    seconds=$(echo "scale=3; ($(stat -c %s "$f") - 44) / 22050" | bc)
    sox -n -r 22050 -c 1 -b 8 -e unsigned-integer "sox/$(basename "$f")" synth "$seconds" sine 440
  done
  end=$(now)
  echo "batch: one sox process a ringtone $(ms "$start" "$end") ms, ratio to zelvan-cli $(echo "scale=1; ($end - $start) / $cli_ns" | bc)"
fi

runs=200
start=$(now); for _ in $(seq $runs); do "$program" --version >/dev/null; done; mid=$(now)
for _ in $(seq $runs); do /bin/true; done; end=$(now)
echo "start-up: zelvan-cli --version $(ms 0 $(((mid - start) / runs))) ms, /bin/true $(ms 0 $(((end - mid) / runs))) ms"

printf 'pcm.!default { type file slave.pcm { type null } file "%s" format "raw" }\n' "$work/played.raw" >alsa.conf
total=0 tries=20
for _ in $(seq $tries); do
  rm -f played.raw
  start=$(now)
  ALSA_CONFIG_PATH=$work/alsa.conf "$program" play -q -e 'x:d=4,o=5:c' &
  pid=$!
  until [ -s played.raw ]; do :; done
  end=$(now)
  total=$((total + end - start))
  wait $pid
done
echo "play to the first sample at ALSA: $(ms 0 $((total / tries))) ms (mean of $tries, polled from the shell)"
