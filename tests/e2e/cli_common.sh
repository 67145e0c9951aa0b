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
# start_stopped ARGUMENTS...: cli in the background, stopped before it runs a step; its pid in
# started.
start_stopped() {
  bash -c 'kill -STOP $$; exec "$@"' _ ${runner:+"$runner"} "$program" "$@" &
  started=$!
  until [ "$(state_of "$started")" = T ]; do sleep 0.01; done
}
# state_of PID: the state letter of the process, T for stopped (every thread), gone when it has
# ended.
state_of() {
  local stat states
  states=$(for stat in /proc/"$1"/task/*/stat; do sed 's/.*) //; s/ .*//' "$stat" 2>/dev/null; done | sort -u)
  case $states in
  "" | Z | X) echo gone ;;
  T) echo T ;;
  *) echo running ;;
  esac
}
# stopped_when PID CONDITION...: lets the stopped process PID run in slices of a millisecond or
# so, stopped again after each, until CONDITION holds while it is stopped (0) or it has ended (1).
# What the condition saw still holds when the caller acts, and however fast the machine, a slice
# is too short for the work to have run out under the test: nothing is raced.
stopped_when() {
  local pid=$1 deadline=$((SECONDS + 120))
  shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    "$@" && return 0
    kill -CONT "$pid" 2>/dev/null || return 1
    sleep 0.001
    kill -STOP "$pid" 2>/dev/null || return 1
    until [ "$(state_of "$pid")" != running ]; do sleep 0.001; done
    [ "$(state_of "$pid")" = gone ] && return 1
  done
  return 1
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
