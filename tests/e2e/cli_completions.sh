#!/usr/bin/env bash
# The shells' completions of zelvan-cli as the shells run them: bash's function driven through
# COMP_WORDS and COMP_CWORD, fish's through complete -C, one table of command lines for both; zsh's
# parsed and found by compinit. Every word offered for an option's value is one the program takes,
# and each command's options are the ones its --help lists.
#   cli_completions.sh PROGRAM COMPLETIONS-FOLDER
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM COMPLETIONS-FOLDER" >&2; exit 1; }
program=$(realpath "$1") folder=$(realpath "$2")
bash_file=$folder/bash-completion/completions/zelvan-cli
zsh_file=$folder/zsh/vendor-completions/_zelvan-cli
fish_file=$folder/fish/vendor_completions.d/zelvan-cli.fish
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Names to complete: a file, a folder, and a file whose name looks like an option.
touch song.txt -- -take.txt
mkdir sounds

# bash WORD...: what bash's function offers for the last word, one a line, sorted. The words are
# split as readline splits them, the '=' of an option a word of its own.
bash_offers() {
  local words=() word
  for word in "$@"; do
    case $word in
    --*=) words+=("${word%=}" =) ;;
    --*=*) words+=("${word%%=*}" = "${word#*=}") ;;
    *) words+=("$word") ;;
    esac
  done
  bash -c 'source "$1" || exit 1
    shift
    COMP_WORDS=(zelvan-cli "$@")
    COMP_CWORD=$#
    _zelvan_cli
    printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_file" "${words[@]}" | grep -v '^$' | sed 's|/$||' | sort
}
# fish WORD...: what fish offers for the last word, without descriptions, and without the option
# that fish keeps before a value given after '='.
fish_offers() {
  fish -N -c "source '$fish_file'; complete -C 'zelvan-cli $*'" | cut -f1 | sed 's/^--[a-z-]*=//; s|/$||' | sort
}

# shells | the words after zelvan-cli, "" an empty last word | what is offered, blank-separated
cases='
bash fish | conv                                      | convert
bash fish | help c                                    | check convert
bash fish | -                                         | --help --version -V -h
bash fish | convert --ty                              | --type
bash fish | convert --type w                          | wav
bash fish | convert --type=r                          | rtx
bash fish | play -t 1                                 | 100 112 125 140 160 180
bash fish | check --tempo t                           | text
bash fish | check --for esp                           | esp8266audio esphome
bash fish | check --format=j                          | json
bash fish | fix --ignore dot-after-octave,sil         | dot-after-octave,silent-note
bash fish | check --select sil                        | silent-note
bash fish | check so                                  | song.txt sounds
bash fish | convert -o so                             | song.txt sounds
bash fish | fix --output so                           | song.txt sounds
bash fish | check -- -t                               | -take.txt
bash fish | check --l                                 | --lenient --lines
bash fish | play --ty                                 |
bash fish | convert -e ""                             |
bash fish | convert --name ""                         |
bash      | play -qt t                                | text
bash      | play -tq so                               | song.txt sounds
bash      | fix --diff --l                            | --lines
'
while IFS='|' read -r shells line expected; do
  [ -n "$shells" ] || continue
  read -ra words <<<"$line"
  [ "${words[-1]}" = '""' ] && words[-1]=
  want=$(tr -s ' ' '\n' <<<"$expected" | grep -v '^$' | sort)
  for shell in $shells; do
    got=$("${shell}_offers" "${words[@]}")
    [ "$got" = "$want" ] || fail "$shell: zelvan-cli $line: offered '$(tr '\n' ' ' <<<"$got")', not '$expected'"
  done
done <<<"$cases"

# Each command's options are the ones its help lists, and every word offered for a value is one the
# program takes (play's values are checked through the same rows under the other commands).
source "$bash_file"
for command in play convert check fix; do
  listed=$("$program" "$command" --help | sed -n 's/^ \{2,6\}\(-[a-zA-Z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort)
  offered=$(bash_offers "$command" -- | sed -n '/^--/p')
  # bash_offers passed "--" as the word to complete: the options starting with it.
  [ -n "$listed" ] && [ "$listed" = "$offered" ] ||
    fail "$command: bash offers $(tr '\n' ' ' <<<"$offered")but --help lists $(tr '\n' ' ' <<<"$listed")"
  [ "$command" = play ] && continue
  for pattern in $_zelvan_cli_valued; do
    [ "${pattern%%:*}" = "$command" ] || continue
    option=${pattern#*:}
    # Files are whatever the folder holds.
    case $option in -o | --output) continue ;; esac
    for word in $(bash_offers "$command" "$option" ''); do
      arguments=("$command" "$option" "$word" -e 'x:d=4,o=5:c')
      [ "$command" = convert ] && arguments+=(-o out.rtx --force)
      "$program" "${arguments[@]}" >/dev/null 2>"$work/err.txt"
      [ $? -ne 2 ] || fail "zelvan-cli ${arguments[*]}: refused a word its completion offers: $(cat "$work/err.txt")"
      checked=$((${checked:-0} + 1))
    done
  done
done
[ "${checked:-0}" -gt 0 ] || fail "no value was offered for any option"
echo "checked $checked offered values against the program"

zsh -n "$zsh_file" || fail "zsh cannot parse $zsh_file"
found=$(zsh -f -c "fpath=('$(dirname "$zsh_file")' \$fpath); autoload -Uz compinit; compinit -u -D; print -r -- \$_comps[zelvan-cli]")
[ "$found" = _zelvan-cli ] || fail "zsh's compinit gives zelvan-cli the completion '$found'"
fish --no-execute "$fish_file" || fail "fish cannot parse $fish_file"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all completion cases passed"
