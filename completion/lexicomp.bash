# bash completion for lexicomp: its options and their values, and the language files under
# lang/ for the file argument. Needs no bash-completion helpers.

_lexicomp() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD >= 1)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local base="-v --version -t --todo -w --warning -h --help"
  # An option that takes a value ends with '='; the order is that of --help-all.
  local extension="--all --jobs= --check --keep-going --stats --stats= --min-complete= --skip-below=
    --fail-on= --lint --diagnostics= --path-prefix= --output-dir= --report= --stale
    --pseudo= --dump= --verify= --help-all --to-latin1 --export-po= --import-po= --watch --lsp"
  COMPREPLY=()

  # Find the option whose value is being completed. Where '=' breaks words (the default),
  # `--fail-on=w` arrives as "--fail-on" "=" "w" and the word to replace is the value alone;
  # elsewhere it arrives whole and the reply must keep the option in front.
  local option="" value=$cur prefix=""
  if [[ $cur == = ]]; then
    option=$prev value=""
  elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*} value=${cur#*=} prefix="$option="
  else
    # A required value may also be the next argument; an optional one (--stats) may not.
    case $prev in
      --jobs | --min-complete | --skip-below | --fail-on | --diagnostics | --path-prefix | \
        --output-dir | --report | --pseudo | --dump | --verify | --export-po | --import-po)
        option=$prev
        ;;
    esac
  fi
  case $option in
    "") ;;
    --stats) COMPREPLY=($(compgen -P "$prefix" -W "text json" -- "$value")) ;;
    --fail-on) COMPREPLY=($(compgen -P "$prefix" -W "error warning" -- "$value")) ;;
    --diagnostics) COMPREPLY=($(compgen -P "$prefix" -W "text json github" -- "$value")) ;;
    --output-dir)
      compopt -o filenames 2>/dev/null
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -d -- "$value"))
      ;;
    --export-po)
      compopt -o filenames 2>/dev/null
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -d -- "$value")
        $(compgen -P "$prefix" -f -X '!*.po?(t)' -- "$value"))
      ;;
    --import-po)
      compopt -o filenames 2>/dev/null
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -d -- "$value")
        $(compgen -P "$prefix" -f -X '!*.po' -- "$value"))
      ;;
    --report | --pseudo)
      compopt -o filenames 2>/dev/null
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -f -- "$value"))
      ;;
    --dump | --verify)
      compopt -o filenames 2>/dev/null
      local IFS=$'\n'
      COMPREPLY=($(compgen -P "$prefix" -d -- "$value")
        $(compgen -P "$prefix" -f -X '!*.lng' -- "$value"))
      ;;
  esac
  [[ -z $option ]] || return 0

  # Options, unless a lone '--' has ended them.
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && break
  done
  if [[ $cur == -* && $i -eq $COMP_CWORD ]]; then
    COMPREPLY=($(compgen -W "$base $extension" -- "$cur"))
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null
    fi
    return 0
  fi

  # The file argument: a language file, lang/*.txt unless another path is begun.
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  if [[ -z $cur && -d lang ]]; then
    COMPREPLY=($(compgen -f -X '!*.txt' -- lang/))
  fi
  if ((${#COMPREPLY[@]} == 0)); then
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.txt' -- "$cur"))
  fi
}

complete -F _lexicomp lexicomp
