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

# Many files in one run: a tree of ringtone files with what a project keeps beside them.
mkdir -p tree/a/b tree/c tree/.git tree/.hidden
printf '%s\n' 'A:d=4,o=5:c6.,d' >tree/a/one.rtx
printf '%s\n' 'B:d=4,o=5:e6.,d' 'C:d=4,o=5:f,g 8a' >tree/a/b/two.txt
printf '%s\n' '8c2 8d#2 8e2 9f2' >tree/c/three.txt
printf '%s\n' 'D:d=4,o=5:c6.' >tree/c/four.rtttl
printf '%s\n' 'junk that is no ringtone' >tree/README.md
printf '%s\n' 'G:d=4:c6.' >tree/.git/hook.txt
printf '%s\n' 'H:d=4:c6.' >tree/.hidden.txt
cp -r tree pristine
files_checked() { cut -d: -f1 out.txt | uniq | tr '\n' ' '; }

# Which files a folder stands for, in the order of their paths: ringtone files by extension,
# nothing whose name starts with a dot, then --include and --exclude.
set -f # the globs go to the program as they are
while IFS='|' read -r arguments expected; do
  # shellcheck disable=SC2086
  run 1 check --lines -r tree $arguments
  [ "$(files_checked)" = "$expected" ] || fail "check -r tree $arguments: $(files_checked), not $expected"
done <<'END'
|tree/a/b/two.txt tree/a/one.rtx tree/c/four.rtttl tree/c/three.txt 
--include *.rtx|tree/a/one.rtx 
--include *.rtx --include *.rtttl|tree/a/one.rtx tree/c/four.rtttl 
--exclude c/*|tree/a/b/two.txt tree/a/one.rtx 
--exclude **/b/*|tree/a/one.rtx tree/c/four.rtttl tree/c/three.txt 
--include **/b/* --include c/f*|tree/a/b/two.txt tree/c/four.rtttl 
--include a/*|tree/a/one.rtx 
--include a/**|tree/a/b/two.txt tree/a/one.rtx 
--include t?o.txt|tree/a/b/two.txt 
--include *.md|tree/README.md 
END
set +f
run 0 check -r --exclude '*' tree
run 3 check tree/a/one.rtx tree
grep -q '^zelvan-cli: tree: is a folder, not a file$' err.txt || fail "a folder without -r: $(cat err.txt)"

# fix -r --diff: one diff a file, which patch applies to give what check --fix writes in place.
run 2 fix -r tree
grep -q 'give --diff or --check for several' err.txt || fail "fix of several without --diff: $(cat err.txt)"
run 2 fix --lines tree/a/one.rtx tree/c/three.txt
run 1 fix --lines -r tree --diff
cp out.txt tree.diff
[ "$(grep -c '^--- ' tree.diff)" -eq 4 ] || fail "fix --diff: $(grep '^--- ' tree.diff)"
grep -q '^--- tree/c/three.txt$' tree.diff || fail "fix --diff names: $(grep '^--- ' tree.diff)"
[ "$(grep -c ': would make ' err.txt)" -eq 4 ] || fail "fix --diff said: $(cat err.txt)"
diff -r tree pristine >/dev/null || fail "fix --diff changed a file"
cp -r pristine patched
(cd patched && patch -s -p1 <../tree.diff) || fail "patch refused fix's diffs"
run 1 fix --lines -r tree --check
[ ! -s out.txt ] || fail "fix --check wrote: $(head -c 100 out.txt)"
# A collection without --lines is refused, whatever the others.
run 2 fix -r tree --diff
grep -q 'tree/a/b/two.txt: holds 2 RTTTL ringtones' err.txt || fail "the collection: $(cat err.txt)"
grep -q '^--- tree/a/one.rtx$' out.txt || fail "the others were not diffed: $(cat out.txt)"

# check --fix repairs each file in place, naming those it changed, then checks them: the given
# text is checked, never written; what has no repair remains and gives the status.
run 1 check --lines --fix -r tree -e 'x:d=4,o=5:c6.'
diff -r tree patched >/dev/null || fail "check --fix wrote other than fix's diffs give: $(diff -r tree patched | head -5)"
[ "$(grep -c ': [12] repairs\{0,1\}; 0 findings remain$' err.txt)" -eq 3 ] && grep -q 'three.txt: 1 repair; 1 finding remains' err.txt || fail "check --fix said: $(cat err.txt)"
[ "$(files_checked)" = "tree/c/three.txt -e " ] || fail "check --fix found: $(cat out.txt)"
cmp -s tree/.git/hook.txt pristine/.git/hook.txt && cmp -s tree/README.md pristine/README.md || fail "check --fix wrote a file it does not read"
run 0 check --lines --fix -r tree --exit-zero
[ ! -s err.txt ] || fail "check --fix on repaired files said: $(cat err.txt)"

# Configuration: zelvan.toml, or [tool.zelvan] in pyproject.toml, found from the first input's
# folder upward; ZELVAN_OPTIONS over it, the command line over both; per-file tables over the top.
mkdir -p conf/top/mid/low conf/top/same conf/top/bare conf/elsewhere
printf '%s\n' 'tempo = 140' 'ignore = ["blank-in-note"]' '[per-file."**/drafts/*"]' 'ignore = ["missing-comma"]' \
  >conf/top/zelvan.toml
printf '%s\n' '[tool.other]' 'x = 1' >conf/top/mid/pyproject.toml
printf '%s\n' '[tool.zelvan]' 'tempo = 160' 'lenient = true' >conf/top/mid/low/pyproject.toml
printf '%s\n' 'tempo = 170' >conf/top/same/zelvan.toml
printf '%s\n' '[tool.zelvan]' 'tempo = 180' >conf/top/same/pyproject.toml
printf '%s\n' 'tempo = 190' 'for = "esphome"' >conf/elsewhere/zelvan.toml
for folder in top top/mid top/mid/low top/same top/bare; do
  printf '%s\n' 'T:d=4,o=5:c,8 d' >"conf/$folder/tune.txt"
done
# shown KEY: the line --show-config gives for it, value and origin.
shown() { sed -n -e '/^\[/q' -e "s/^$1 = //p" out.txt; }
work=$PWD
while IFS='|' read -r environment arguments key expected _reason; do
  # shellcheck disable=SC2086
  ZELVAN_OPTIONS=$environment run 0 check --show-config $arguments
  [ "$(shown "$key")" = "$expected" ] ||
    fail "ZELVAN_OPTIONS='$environment' check $arguments: $key = $(shown "$key"), not $expected"
done <<END
|conf/top/tune.txt|tempo|140  # $work/conf/top/zelvan.toml|in the input's folder
|conf/top/mid/tune.txt|tempo|140  # $work/conf/top/zelvan.toml|a pyproject.toml without [tool.zelvan] is passed over
|conf/top/mid/low/tune.txt|tempo|160  # $work/conf/top/mid/low/pyproject.toml|the nearest wins
|conf/top/mid/low/tune.txt|ignore|[]  # default|one file, not merged with the one above
|conf/top/same/tune.txt|tempo|170  # $work/conf/top/same/zelvan.toml|zelvan.toml before pyproject.toml
|conf/top/bare/tune.txt conf/top/mid/low/tune.txt|tempo|140  # $work/conf/top/zelvan.toml|the first input's
|-e x:d=4:c --config conf/elsewhere/zelvan.toml conf/top/tune.txt|for|"esphome"  # conf/elsewhere/zelvan.toml|--config in place of the one found
|conf/top/tune.txt --no-config|tempo|125  # default|--no-config
-t 200|conf/top/tune.txt|tempo|200  # ZELVAN_OPTIONS|the environment over the file
-t 200|conf/top/tune.txt -t 210|tempo|210  # command line|the command line over the environment
--ignore missing-comma|conf/top/tune.txt|ignore|["missing-comma"]  # ZELVAN_OPTIONS|an option replaces the file's key
'--tempo' "text"|conf/top/tune.txt|tempo|"text"  # ZELVAN_OPTIONS|quoted words
|conf/top/mid/low/tune.txt --tempo 100|lenient|true  # $work/conf/top/mid/low/pyproject.toml|the other keys stay
END
# The file's keys act, per-file tables over the top for the files they name; --show-config's text
# is a configuration that gives the same settings.
mkdir -p conf/top/drafts
cp conf/top/tune.txt conf/top/drafts/tune.txt
printf '%s\n' 'T:d=4,o=5:c,d e,8 f' >conf/top/drafts/two.txt
run 1 check conf/top/tune.txt conf/top/drafts/two.txt conf/top/drafts/tune.txt
[ "$(cut -d: -f1-3 out.txt | tr '\n' ' ')" = 'conf/top/drafts/two.txt:1:17 conf/top/drafts/tune.txt:1:13 ' ] ||
  fail "the configuration's ignore and per-file ignore: $(cat out.txt)"
run 0 check --show-config conf/top/tune.txt
cp out.txt shown.toml
python3 -c 'import sys, tomllib; tomllib.load(open(sys.argv[1], "rb"))' shown.toml || fail "--show-config is no TOML: $(cat shown.toml)"
run 0 check --show-config --config shown.toml conf/top/tune.txt
[ "$(grep -v '^#' out.txt | sed 's/  #.*//')" = "$(grep -v '^#' shown.toml | sed 's/  #.*//')" ] ||
  fail "--show-config read back: $(diff out.txt shown.toml)"

# A file's fault is said at its place, and nothing is done.
while IFS='|' read -r text expected; do
  printf '%s\n' "$text" >conf/bad.toml
  run 2 check --config conf/bad.toml conf/top/tune.txt
  grep -qF "$expected" err.txt || fail "'$text': $(cat err.txt), not $expected"
  [ ! -s out.txt ] || fail "'$text' was checked all the same"
done <<'END'
fo = 1|conf/bad.toml:1:1: error: unknown key 'fo'
tempo = "fast"|conf/bad.toml:1:9: error: 'tempo' is a number of beats a minute, or "text"
tempo = 20|conf/bad.toml: 'tempo': the tempo is a whole number from 25 to 900
ignore = ["no-such"]|unknown reason 'no-such'
lenient = "yes"|'lenient' is true or false
tempo = = 1|conf/bad.toml:1:9: error:
END
printf '%s\n' '[per-file."*"]' 'tempo = 9' >conf/bad.toml
run 2 check --config conf/bad.toml conf/top/tune.txt
grep -q "per-file \"\*\": 'tempo'" err.txt || fail "a per-file fault: $(cat err.txt)"
printf '%s\n' '[per-file."*"]' 'lines = true' >conf/bad.toml
run 2 check --config conf/bad.toml conf/top/tune.txt
grep -q "^conf/bad.toml:2:1: error: 'lines' holds for the whole run" err.txt || fail "lines per file: $(cat err.txt)"
run 2 check --config conf/missing.toml conf/top/tune.txt
ZELVAN_OPTIONS='--tempo 9' run 2 check conf/top/tune.txt
grep -q '^zelvan-cli: ZELVAN_OPTIONS: the tempo' err.txt || fail "ZELVAN_OPTIONS' fault: $(cat err.txt)"

# Suppressions: with --comments (or a configuration's comments), a line starting with one of its
# characters is no ringtone, and "zelvan: ignore" ignores the findings of the line after it.
cat >comments.txt <<'END'
# A collection that players read, comment lines passed over
A:d=4,o=5:c6.,8 d,e
# zelvan: ignore=dot-after-octave
B:d=4,o=5:c6.,8 d,e
; zelvan: ignore
C:d=4,o=5:c6.,8 d,e
  # zelvan: ignore=blank-in-note,dot-after-octave

D:d=4,o=5:c6.,8 d,e
# zelvan: ignore=no-such-reason
E:d=4,o=5:e
END
run 1 check --lines --comments '#;' comments.txt
# line|column|reason|why it is (or is not) there
cat >expected.txt <<'END'
2|11|dot-after-octave
2|15|blank-in-note
4|15|blank-in-note
9|11|dot-after-octave
9|15|blank-in-note
END
sed -n 's/^comments.txt:\([0-9]*\):\([0-9]*\): warning: .*\[\(.*\)\]$/\1|\2|\3/p' out.txt >got.txt
cmp -s got.txt expected.txt || fail "suppressions: $(diff got.txt expected.txt)"
grep -q "^comments.txt:10:1: warning: a comment that ignores unknown reason 'no-such-reason'" err.txt ||
  fail "an unknown name in a suppression: $(cat err.txt)"
run 1 check --lines --comments '#;' --json comments.txt
cp out.txt suppressed.json
node "$source/tests/tools/validate_json.mjs" "$source/docs/check-report.schema.json" suppressed.json ||
  fail "the report with suppressions does not meet the schema"
node -e '
  const report = JSON.parse(require("fs").readFileSync("suppressed.json", "utf8"));
  const all = report.ringtones.flatMap((r) => r.skipped.map((s) => `${s.line}:${s.reason}:${s.suppressed}`));
  const want = ["2:dot-after-octave:false", "2:blank-in-note:false", "4:dot-after-octave:true", "4:blank-in-note:false",
    "6:dot-after-octave:true", "6:blank-in-note:true", "9:dot-after-octave:false", "9:blank-in-note:false"];
  if (JSON.stringify(all) !== JSON.stringify(want) || report.suppressed !== 3 || report.skipped !== 5 || report.ringtones.length !== 5)
    { console.error(all, report.suppressed, report.skipped); process.exit(1); }
' || fail "JSON's suppressed findings"
# Without --comments a comment line is a ringtone with findings, as other players read it.
run 1 check --lines comments.txt
grep -q '^comments.txt:1:1: ' out.txt || fail "a comment without --comments: $(head -3 out.txt)"
# The configuration's comments key; fix keeps every comment line and repairs nothing a comment
# ignores, and what it wrote checks clean but for that.
printf '%s\n' 'comments = "#;"' 'lines = true' >zelvan.toml
run 0 fix comments.txt -o fixed_comments.txt
rm zelvan.toml
diff <(grep '^[#;]\|^  #' comments.txt) <(grep '^[#;]\|^  #' fixed_comments.txt) >/dev/null || fail "fix changed a comment"
grep -qx 'B:d=4,o=5:c6.,8d,e' fixed_comments.txt && grep -qx 'C:d=4,o=5:c6.,8 d,e' fixed_comments.txt &&
  grep -qx 'A:d=4,o=5:c.6,8d,e' fixed_comments.txt || fail "fix and suppressions: $(cat fixed_comments.txt)"
run 0 check --lines --comments '#;' fixed_comments.txt
run 0 fix --lines --comments '#;' --for flipper comments.txt
diff <(grep '^[#;]\|^  #' comments.txt) <(grep '^[#;]\|^  #' out.txt) >/dev/null || fail "fix --for changed a comment: $(cat out.txt)"

cli_passed "cli projects"
