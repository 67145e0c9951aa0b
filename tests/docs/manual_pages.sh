#!/usr/bin/env bash
# The manual pages as man lays them out for a terminal of 80 columns, straight from the source:
# no warning (a table too wide, a request it does not know), and the version and date filled in.
#   manual_pages.sh SOURCE-FOLDER
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE-FOLDER" >&2; exit 1; }
failures=0
for page in "$1"/docs/man/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: man warns about $(basename "$page"): $warnings" >&2; failures=$((failures + 1)); }
  ! grep -q '@[A-Z_]*@' "$page" || { echo "FAIL: $(basename "$page") holds a placeholder" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "manual pages: all passed"
