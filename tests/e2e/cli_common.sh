# Sourced by the command-line program's test scripts once they have set program (and runner, which
# starts it, scripts/wine-run for the Windows build): a work folder of their own, removed at the
# end, the failures counted, and cli to start the program as the script was told to.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cli() { if [ -n "${runner:-}" ]; then "$runner" "$program" "$@"; else "$program" "$@"; fi; }

# cli_passed LABEL: the script's end, with the number of failures or that all passed.
cli_passed() {
  [ "$failures" -eq 0 ] || { echo "$1: $failures failure(s)" >&2; exit 1; }
  echo "$1: all passed"
}
