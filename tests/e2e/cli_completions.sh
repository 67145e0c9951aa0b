#!/usr/bin/env bash
# The shells' completions of zelvan-cli as the shells run them: bash's function driven through
# COMP_WORDS and COMP_CWORD, fish's through complete -C, zsh's by a Tab typed into an interactive
# zsh on a pseudo-terminal (zsh_offers.zsh), one table of command lines for all three; zsh's also
# found by compinit. Every word offered for an option's value is one the program takes,
# and each command's options are the ones its --help lists.
#   cli_completions.sh PROGRAM COMPLETIONS-FOLDER
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM COMPLETIONS-FOLDER" >&2; exit 1; }
program=$(realpath "$1") folder=$(realpath "$2") here=$(cd "$(dirname "$0")" && pwd)
bash_file=$folder/bash-completion/completions/zelvan-cli
zsh_file=$folder/zsh/vendor-completions/_zelvan-cli
fish_file=$folder/fish/vendor_completions.d/zelvan-cli.fish
source "$(dirname "$0")/cli_common.sh"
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

# zsh WORD...: what zsh offers for the last word; after a comma only the word after it, as zsh
# keeps the words before it apart.
zsh_offers() { zsh -f "$here/zsh_offers.zsh" "$(dirname "$zsh_file")" "zelvan-cli $*"; }

# shells | the words after zelvan-cli, "" an empty last word | what is offered, blank-separated
cases='
bash fish zsh | conv                                      | convert
bash fish zsh | help c                                    | check convert
bash fish zsh | -                                         | --help --version -V -h --list
bash fish zsh | --list ""                                 | formats players reasons
bash fish zsh | --list p                                  | players
bash fish zsh | convert --ty                              | --type
bash fish zsh | convert --type w                          | wav
bash fish zsh | convert --type=r                          | rtx
bash fish zsh | play -t 1                                 | 100 112 125 140 160 180
bash fish zsh | check --tempo t                           | text
bash fish zsh | check --for esp                           | esp8266audio esphome
bash fish zsh | check --format=j                          | json
bash fish zsh | fix --ignore dot-after-octave,sil         | dot-after-octave,silent-note
bash fish zsh | check --select sil                        | silent-note
bash fish zsh | check so                                  | song.txt sounds
bash fish zsh | convert -o so                             | song.txt sounds
bash fish zsh | fix --output so                           | song.txt sounds
bash fish zsh | check -- -t                               | -take.txt
bash fish zsh | check --l                                 | --lenient --lines
bash fish zsh | play --ty                                 |
bash fish zsh | convert -e ""                             |
bash fish zsh | convert --name ""                         |
bash      zsh | play -qt t                                | text
bash      zsh | play -tq so                               | song.txt sounds
bash      zsh | fix --diff --l                            | --lines
'
while IFS='|' read -r shells line expected; do
  [ -n "$shells" ] || continue
  read -ra words <<<"$line"
  [ "${words[-1]}" = '""' ] && words[-1]=
  want=$(tr -s ' ' '\n' <<<"$expected" | grep -v '^$' | sort)
  for shell in $shells; do
    got=$("${shell}_offers" "${words[@]}")
    [ "$shell" != zsh ] || want=$(sed 's/.*,//' <<<"$want")
    [ "$got" = "$want" ] || fail "$shell: zelvan-cli $line: offered '$(tr '\n' ' ' <<<"$got")', not '$expected'"
  done
done <<<"$cases"

# Each command's options are the ones its help lists, and every word offered for a value is one the
# program takes (play's values are checked through the same rows under the other commands).
source "$bash_file"
for command in play convert check fix; do
  # The options of its groups, and those its "More:" line names.
  help=$("$program" "$command" --help)
  listed=$({ sed -n 's/^ \{2,6\}\(-[a-zA-Z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help"
    awk '/^More:/ { more = 1; print; next } more && /^ / { print; next } { more = 0 }' <<<"$help" | grep -o -- '--[a-z-]*'; } | sort)
  offered=$(bash_offers "$command" -- | sed -n '/^--/p')
  # bash_offers passed "--" as the word to complete: the options starting with it.
  [ -n "$listed" ] && [ "$listed" = "$offered" ] ||
    fail "$command: bash offers $(tr '\n' ' ' <<<"$offered")but --help lists $(tr '\n' ' ' <<<"$listed")"
  [ "$command" = play ] && continue
  for pattern in $_zelvan_cli_valued; do
    [ "${pattern%%:*}" = "$command" ] || continue
    option=${pattern#*:}
    # Files are whatever the folder holds; none of them is a configuration.
    case $option in -o | --output | --config) continue ;; esac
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
zsh -n "$here/zsh_offers.zsh" || fail "zsh cannot parse zsh_offers.zsh"
found=$(zsh -f -c "fpath=('$(dirname "$zsh_file")' \$fpath); autoload -Uz compinit; compinit -u -D; print -r -- \$_comps[zelvan-cli]")
[ "$found" = _zelvan-cli ] || fail "zsh's compinit gives zelvan-cli the completion '$found'"
fish --no-execute "$fish_file" || fail "fish cannot parse $fish_file"

cli_passed "completions"
