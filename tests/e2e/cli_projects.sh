#!/usr/bin/env bash
# check and fix as a project adopts them: totals and statuses for CI, JSON that keeps every byte
# of a file's name, many files in one run, configuration, suppressions, and the integrations
# (pre-commit, a problem matcher, SARIF) run as their hosts run them.
#   cli_projects.sh PROGRAM SOURCE-FOLDER
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM SOURCE-FOLDER" >&2; exit 1; }
program=$1 source=$2
source "$(dirname "$0")/cli_common.sh"

# A collection with three reasons, one of them twice, and a ringtone without notes.
printf '%s\n' 'A:d=4,o=5:c6.,d,e6.' 'B:d=4,o=5:g a,8 b,c' 'N:d=4:' >melodies.txt

# --statistics and --count after the findings; --summary's lines are notes, which no matcher of
# warnings and errors reads.
run 1 check --lines --summary --statistics --count melodies.txt
grep -c ': note: RTTTL ' out.txt | grep -qx 3 || fail "--summary: $(cat out.txt)"
[ "$(grep -cE '^[^:]+:[0-9]+:[0-9]+: (warning|error): ' out.txt)" -eq 5 ] || fail "findings: $(cat out.txt)"
tail -n 5 out.txt >totals.txt
cat >expected.txt <<'END'
1  blank-in-note     blank inside a note
2  dot-after-octave  dot after the octave digit
1  missing-comma     notes are separated by commas
1  no-notes          nothing of this ringtone would play
5
END
cmp -s totals.txt expected.txt || fail "--statistics --count: $(diff totals.txt expected.txt)"

# The status: findings give 1 unless --exit-zero; an unreadable input gives 3 all the same; the
# totals count what --ignore leaves.
while IFS='|' read -r expected arguments _reason; do
  # shellcheck disable=SC2086
  run "$expected" check --lines $arguments
done <<'END'
0|--exit-zero melodies.txt|findings, and --exit-zero
3|--exit-zero missing.txt melodies.txt|an input missing, whatever --exit-zero says
1|--count melodies.txt|findings
0|--exit-zero --for esphome -e x:d=4,o=5:c6.|a player's findings too
2|--json --statistics melodies.txt|JSON has its totals
2|--format json --count melodies.txt|the same
END
run 1 check --lines --count --ignore dot-after-octave melodies.txt
[ "$(tail -n 1 out.txt)" = 3 ] || fail "--count after --ignore: $(cat out.txt)"
run 1 check --for esphome --statistics --count -e 'Beep:d=4,o=5,b=140:c6.,8e,8G,8G'
[ "$(tail -n 3 out.txt)" = "$(printf '%s\n' '1  esphome:dot-after-octave  dot after the octave digit' \
  '2  esphome:upper-case-note   upper-case note' 3)" ] || fail "--for's totals: $(cat out.txt)"

# JSON keeps every byte of a name: a file whose name is not UTF-8, a ringtone whose name and
# skipped text are not either. The strings hold U+FFFD, their companions the bytes.
name=$'bad\xff\xc3.txt'
printf '%s\n' $'Na\xe9me:d=4,o=5:c6.,\xfe' >"$name"
run 3 check --json "$name" missing.txt
cp out.txt bytes.json
run 3 check --json missing$'\xff'.txt
cp out.txt unreadable.json
node "$source/tests/tools/validate_json.mjs" "$source/docs/check-report.schema.json" bytes.json unreadable.json ||
  fail "a report with bytes that are not UTF-8 does not meet the schema"
node -e '
  const fs = require("fs");
  const report = JSON.parse(fs.readFileSync("bytes.json", "utf8"));
  const r = report.ringtones[0];
  const name = Buffer.from(r.inputBytes, "hex");
  const problems = [];
  if (!fs.existsSync(name)) problems.push("inputBytes names no file");
  if (!r.input.includes("\ufffd")) problems.push("input: " + r.input);
  if (Buffer.from(r.nameBytes, "hex").toString("latin1") !== "Na\xe9me") problems.push("nameBytes: " + r.nameBytes);
  const bytes = r.skipped.map((s) => s.textBytes);
  if (!bytes.includes("fe")) problems.push("textBytes: " + JSON.stringify(r.skipped));
  if (r.skipped.some((s) => s.text === "c6." && s.textBytes !== null)) problems.push("a UTF-8 text has bytes");
  if (report.unreadable[0].inputBytes !== null) problems.push("a UTF-8 name has bytes");
  const missing = JSON.parse(fs.readFileSync("unreadable.json", "utf8")).unreadable[0];
  if (Buffer.from(missing.inputBytes, "hex").toString("latin1") !== "missing\xff.txt") problems.push("unreadable: " + missing.inputBytes);
  if (problems.length) { console.error(problems.join("\n")); process.exit(1); }
' || fail "JSON lost bytes: $(head -c 600 bytes.json)"

cli_passed "cli projects"
