# zsh_offers.zsh FOLDER LINE: the words zsh's completion system offers after LINE, one a line,
# from an interactive zsh on a pseudo-terminal with compinit over FOLDER's _zelvan-cli. compadd
# is wrapped to print what each call would add.
zmodload zsh/zpty || exit 1
zpty z zsh -f -i
all=
wait_for() {
  local chunk deadline=$((SECONDS + 30))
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
all=
zpty -w -n z "$2"$'\t'
zpty -w z $'\C-e\C-u''print -r -- "@@""done"'
wait_for @@done || exit 1
print -r -- "$all" | tr -d '\r' | grep -ao '@@word [^[:cntrl:]]*' | sed 's/^@@word //' | sort -u
zpty -d z
