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
  if (missing.placeBytes !== missing.inputBytes) problems.push("the place of the unreadable input: " + missing.placeBytes);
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

# SARIF 2.1.0 over what check meets: findings and notes, suppressions, a reader's failure, a file
# whose name is not UTF-8, a line of characters wider than a byte, an unreadable input; the log
# meets the schema, and holds what the JSON report holds.
mkdir -p sarif
cp comments.txt sarif/comments.txt
printf 'MThd\0\0\0\6\0' >sarif/cut.mid
printf '%s\n' 'É:d=4,o=5:é,c6.,d' >"sarif/$name"
printf '%s\n' 'Beep:d=4,o=5,b=140:c6.,8e,8G' >sarif/beep.rtx
sarif_inputs=(--lines --comments '#;' sarif/comments.txt sarif/cut.mid "sarif/$name" sarif/missing.txt)
run 3 check --format sarif "${sarif_inputs[@]}"
cp out.txt check.sarif
run 3 check --format json "${sarif_inputs[@]}"
cp out.txt check.json
run 1 check --format sarif --for esphome sarif/beep.rtx
cp out.txt player.sarif
node "$source/tests/tools/validate_sarif.mjs" check.sarif player.sarif || fail "a SARIF log does not meet the schema"
node -e '
  const fs = require("fs");
  const log = JSON.parse(fs.readFileSync("check.sarif", "utf8")).runs[0];
  const report = JSON.parse(fs.readFileSync("check.json", "utf8"));
  const problems = [];
  const key = (input, line, rule, suppressed) => `${input}|${line}|${rule}|${suppressed}`;
  // An input by its bytes: a URI percent-decoded, a report input by inputBytes when it has them.
  const uriBytes = (uri) => {
    const bytes = [];
    for (let i = 0; i < uri.length; i++)
      if (uri[i] === "%") bytes.push(parseInt(uri.substr(i + 1, 2), 16)), (i += 2);
      else bytes.push(uri.charCodeAt(i));
    return Buffer.from(bytes).toString("latin1");
  };
  const inputBytes = (t) => (t.inputBytes ? Buffer.from(t.inputBytes, "hex") : Buffer.from(t.input, "utf8")).toString("latin1");
  const got = log.results.filter((r) => r.ruleId !== "no-notes" && r.locations[0].physicalLocation.region.startLine)
    .map((r) => key(uriBytes(r.locations[0].physicalLocation.artifactLocation.uri),
      r.locations[0].physicalLocation.region.startLine, r.ruleId, Boolean(r.suppressions)));
  const want = report.ringtones.flatMap((t) => t.skipped.map((s) => key(inputBytes(t), s.line, s.reason, s.suppressed)));
  if (JSON.stringify(got) !== JSON.stringify(want))
    problems.push("results: " + JSON.stringify(got) + " against " + JSON.stringify(want));
  const bad = log.results.find((r) => /^sarif\/bad%FF%C3\.txt$/.test(r.locations[0].physicalLocation.artifactLocation.uri));
  if (!bad) problems.push("no result names the file that is not UTF-8 by its bytes");
  const wide = log.results.find((r) => /bad/.test(r.locations[0].physicalLocation.artifactLocation.uri) && r.ruleId === "dot-after-octave");
  if (!wide || wide.locations[0].physicalLocation.region.startColumn !== 13) problems.push("a column in characters: " + JSON.stringify(wide));
  if (!log.results.some((r) => r.level === "error" && /cut/.test(r.locations[0].physicalLocation.artifactLocation.uri)))
    problems.push("the cut MIDI file: " + JSON.stringify(log.results.filter((r) => /cut/.test(JSON.stringify(r)))));
  if (log.results.filter((r) => r.suppressions).length !== report.suppressed) problems.push("suppressions");
  if (log.invocations[0].executionSuccessful || !/missing.txt/.test(JSON.stringify(log.invocations)))
    problems.push("the unreadable input: " + JSON.stringify(log.invocations));
  const ids = new Set(log.tool.driver.rules.map((r) => r.id));
  if (!log.results.every((r) => ids.has(r.ruleId))) problems.push("a result of no rule");
  const player = JSON.parse(fs.readFileSync("player.sarif", "utf8")).runs[0];
  if (player.results.map((r) => r.ruleId).join() !== "esphome:dot-after-octave,esphome:upper-case-note")
    problems.push("--for: " + JSON.stringify(player.results));
  if (problems.length) { console.error(problems.join("\n")); process.exit(1); }
' || fail "the SARIF log: $(head -c 1500 check.sarif)"

# The problem matcher that the action adds reads every warning and error line of check, at the
# place the JSON report gives, and neither --summary's notes nor the notes of what players pass over.
run 1 check --lines --summary --comments '#;' comments.txt melodies.txt "sarif/$name" -e 'x:d=4,o=5:c,8 d'
cp out.txt matched.txt
run 1 check --lines --json --comments '#;' comments.txt melodies.txt "sarif/$name" -e 'x:d=4,o=5:c,8 d'
cp out.txt matched.json
node -e '
  const fs = require("fs");
  const matcher = JSON.parse(fs.readFileSync(process.argv[1], "utf8")).problemMatcher[0].pattern[0];
  const regexp = new RegExp(matcher.regexp);
  const got = [];
  for (const line of fs.readFileSync("matched.txt", "latin1").split("\n")) {
    const m = regexp.exec(line);
    if (m) got.push([m[matcher.file], m[matcher.line], m[matcher.column], m[matcher.severity], m[matcher.code] || ""].join("|"));
  }
  const report = JSON.parse(fs.readFileSync("matched.json", "utf8"));
  const want = [];
  for (const r of report.ringtones) {
    const input = r.inputBytes ? Buffer.from(r.inputBytes, "hex").toString("latin1") : r.input;
    for (const s of r.skipped) if (!s.suppressed) want.push([input, s.line, s.column, "warning", s.reason].join("|"));
    if (r.notes === 0) want.push([input, r.line, 1, "error", ""].join("|"));
  }
  if (got.join("\n") !== want.join("\n")) { console.error(got, want); process.exit(1); }
' "$source/packaging/ci/zelvan-problem-matcher.json" || fail "the problem matcher"

# The action's steps as the runner runs them: the matcher added from the action's own folder, the
# check given its arguments through the environment.
mkdir -p action_run && cp melodies.txt action_run/
python3 - "$source/action.yml" >action_steps.txt <<'PY' || fail "action.yml cannot be read"
import sys, yaml
action = yaml.safe_load(open(sys.argv[1]))
assert action["runs"]["using"] == "composite"
for step in action["runs"]["steps"]:
    print(step["run"].replace("\n", " ").strip())
PY
(
  cd action_run
  export GITHUB_ACTION_PATH=$source ZELVAN_ARGS="--lines -r ." PATH="$(dirname "$program"):$PATH"
  while read -r step; do bash -c "$step"; echo "status $?"; done <../action_steps.txt
) >action.out 2>&1
add=$(sed -n 's/^::add-matcher:://p' action.out)
[ -f "$add" ] && cmp -s "$add" "$source/packaging/ci/zelvan-problem-matcher.json" || fail "the action adds no matcher: $(cat action.out)"
grep -q '^./melodies.txt:1:11: warning: ' action.out && grep -q '^status 1$' action.out || fail "the action's check: $(cat action.out)"

# The pre-commit hooks as pre-commit runs them from a hooks repository, offline (language: system).
if command -v pre-commit >/dev/null && command -v git >/dev/null; then
  export PRE_COMMIT_HOME=$PWD/pre-commit-home GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
  git_quiet() { git -c user.name=t -c user.email=t@example.org -c init.defaultBranch=main "$@" >/dev/null 2>&1; }
  mkdir hooks project
  cp "$source/.pre-commit-hooks.yaml" hooks/
  (cd hooks && git_quiet init && git_quiet add . && git_quiet commit -m hooks) || fail "the hooks repository"
  printf '%s\n' 'A:d=4,o=5:c6.,d' >project/tune.rtx
  printf '%s\n' 'B:d=4,o=5:e,f' >project/good.rtx
  printf '%s\n' 'not a ringtone' >project/notes.md
  (cd project && git_quiet init && git_quiet add . && git_quiet commit -m project) || fail "the project repository"
  hook() { (cd project && PATH="$(dirname "$program"):$PATH" pre-commit try-repo ../hooks "$1" --all-files >../hook.out 2>&1); }
  hook zelvan-check && fail "the check hook passed over a finding: $(cat hook.out)"
  grep -q 'tune.rtx:1:11: warning: skipped "c6."' hook.out || fail "the check hook: $(cat hook.out)"
  grep -q 'notes.md' hook.out && fail "the check hook read a file of no ringtone: $(cat hook.out)"
  hook zelvan-fix && fail "the fix hook passed although it changed a file: $(cat hook.out)"
  grep -qx 'A:d=4,o=5:c.6,d' project/tune.rtx || fail "the fix hook: $(cat project/tune.rtx; cat hook.out)"
  hook zelvan-fix || fail "the fix hook on what it repaired: $(cat hook.out)"
  hook zelvan-check || fail "the check hook on the repaired files: $(cat hook.out)"
else
  fail "pre-commit and git are needed (scripts/install-deps.sh test)"
fi

cli_passed "cli projects"
