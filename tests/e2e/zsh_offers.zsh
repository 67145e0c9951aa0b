# zsh_offers.zsh FOLDER LINE...: for each LINE, a line "@@line N" (N from 0) and then the words
# zsh's completion system offers after that LINE, one a line, from one interactive zsh on a
# pseudo-terminal with compinit over FOLDER's _zelvan-cli: started once, since compinit is what
# takes the time. compadd is wrapped to print what each call would add.
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
all=
wait_for() {
  local chunk deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    if zpty -r -t z chunk; then
      all+=$chunk
      [[ $all == *$1* ]] && return 0
    else
      sleep 0.05
    fi
  done
  print -u2 "zsh did not answer: $all"
  return 1
}
zpty -w z "PS1=''; fpath=('$1' \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z 'compadd() { local -a found; builtin compadd -O found "$@"; (( $#found )) && print -rl -- "@@word "${^found}; builtin compadd "$@" }'
zpty -w z 'print -r -- "@@""ready"'
wait_for @@ready || exit 1
n=0
for line in "${@:2}"; do
  all=
  zpty -w -n z "$line"$'\t'
  # The line is emptied, whatever the completion made of it, before the next one is typed.
  zpty -w z $'\C-e\C-u''print -r -- "@@""done"'
  wait_for @@done || exit 1
  print -r -- "@@line $n"
  print -r -- "$all" | tr -d '\r' | grep -ao '@@word [^[:cntrl:]]*' | sed 's/^@@word //' | sort -u
  ((n++))
done
zpty -d z
