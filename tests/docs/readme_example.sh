#!/usr/bin/env bash
# The README's example ringtone is the one in its screenshots, and the dialog's reader reads all of
# it: zelvan-cli check, which reads as the dialog reads, finds nothing skipped.
#   readme_example.sh ZELVAN-CLI SOURCE-FOLDER
set -euo pipefail
cli=$1 source=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
example=$(sed -n "s/^ringtone='\(.*\)'$/\1/p" "$source/scripts/screenshots.sh")
[ -n "$example" ] || fail "scripts/screenshots.sh names no ringtone"
grep -qxF "    $example" "$source/README.md" || fail "the README does not show the screenshots' ringtone $example"
report=$("$cli" check -e "$example" 2>&1) || fail "the reader skips part of the README's example: $report"
echo "$report"
echo "PASS"
