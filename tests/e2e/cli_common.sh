# Sourced by the command-line program's test scripts once they have set program (and runner, which
# starts it, scripts/wine-run for the Windows build): a work folder of their own, removed at the
# end, the failures counted, cli to start the program as the script was told to, and run to
# check one command's status with its output in files.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cli() { if [ -n "${runner:-}" ]; then "$runner" "$program" "$@"; else "$program" "$@"; fi; }
# cli_limited SECONDS ARGUMENTS...: cli, ended when it runs past SECONDS (timeout cannot run a function).
cli_limited() {
  local seconds=$1
  shift
  timeout "$seconds" ${runner:+"$runner"} "$program" "$@"
}
# run STATUS ARGUMENTS...: within a minute and without input, standard output in out.txt and
# standard error in err.txt (CR dropped), the status checked.
run() {
  local status=$1 code=0
  shift
  cli_limited 60 "$@" >out.raw 2>err.raw </dev/null || code=$?
  tr -d '\r' <out.raw >out.txt
  tr -d '\r' <err.raw >err.txt
  [ "$code" -eq "$status" ] || fail "$* ended with $code, not $status: $(head -c 300 err.txt)"
}

# cli_passed LABEL: the script's end, with the number of failures or that all passed.
cli_passed() {
  [ "$failures" -eq 0 ] || { echo "$1: $failures failure(s)" >&2; exit 1; }
  echo "$1: all passed"
}
