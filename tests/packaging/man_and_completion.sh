#!/usr/bin/env bash
# The man page and the bash completion against the program: groff finds no markup fault, and
# both name exactly the options that `lexicomp --help-all` lists; the completion offers values
# and language files.
#
#   man_and_completion.sh SOURCE_DIR BUILD_DIR LEXICOMP VERSION
set -Eeuo pipefail
src=$1 build=$2 lexicomp=$3 version=$4
tmp=$build/packaging-tests/man_and_completion
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
man=$src/man/lexicomp.1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v groff >/dev/null || fail "groff is needed and missing (.ci/run installs groff-base)"
rm -rf "$tmp"
mkdir -p "$tmp"

# groff -ww reports markup faults on standard error but may still exit with 0.
if ! warnings=$(groff -man -ww -z "$man" 2>&1) || [[ -n $warnings ]]; then
  fail "groff: $warnings"
fi
head -1 "$man" | grep -q "\"lexicomp $version\"" || fail "the man page's .TH is not of $version"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES DIAGNOSTICS '"EXIT STATUS"' EXAMPLES; do
  grep -qx "\.SH $section" "$man" || fail "the man page has no section $section"
done

# The options as --help-all shows them: ` --name`, ` --name=VALUE` or ` --name[=VALUE]`.
help=$("$lexicomp" --help-all)
extension=$(sed -n 's/^ \(--[a-z0-9-]*\)\([^ ]*\).*/\1\2/p' <<<"$help")
[[ -n $extension ]] || fail "no extension options in --help-all"
names=$(printf '%s\n' --version --todo --warning --help $(sed 's/[=[].*//' <<<"$extension") | sort)

# Every option heading of the man page (the line after .TP) names the options it explains.
documented=$(awk 'prev == ".TP" { print } { prev = $0 }' "$man" |
  grep -o '\\-\\-[a-z0-9\\-]*[a-z0-9]' | sed 's/\\//g' | sort -u)
[[ $documented == "$names" ]] || fail "the man page's options differ from the program's:
$(diff <(echo "$names") <(echo "$documented"))"
for short in '\-v' '\-t' '\-w' '\-h' '\-?'; do
  awk 'prev == ".TP" { print } { prev = $0 }' "$man" | grep -qF -- "$short" ||
    fail "the man page does not explain $short"
done

# Sets `reply` to the completions of the command line "$@" (the last word is being completed),
# one a line, as bash would offer them. A completion function runs without errexit (compgen
# fails when nothing matches, compopt outside a completion), so it does here too.
source "$src/completion/lexicomp.bash"
complete -p lexicomp >/dev/null || fail "the completion registers no function for lexicomp"
reply=""
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  trap - ERR
  set +e
  _lexicomp 2>/dev/null
  set -e
  trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
  reply=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
}
expect_reply() {
  local expected
  expected=$(printf '%s\n' "${@:2}" | sed '/^$/d' | sort)
  [[ $reply == "$expected" ]] || fail "completing '$1' offered
$reply
expected
$expected"
}

# Long options: exactly the program's, those with a value ending in '=' (an optional one both
# ways).
expected_long=(--version --todo --warning --help)
while read -r option; do
  case $option in
    *'[='*) expected_long+=("${option%%[*}" "${option%%[*}=") ;;
    *=*) expected_long+=("${option%%=*}=") ;;
    *) expected_long+=("$option") ;;
  esac
done <<<"$extension"
complete_line lexicomp --
expect_reply "lexicomp --" "${expected_long[@]}"
complete_line lexicomp -
expect_reply "lexicomp -" -v -t -w -h "${expected_long[@]}"

mkdir -p "$tmp/game/lang/old" "$tmp/game/table"
touch "$tmp/game/lang/english.txt" "$tmp/game/lang/german.txt" "$tmp/game/lang/german.lng" \
  "$tmp/game/lang/notes.md"
cd "$tmp/game"
cases=(
  # command line (the last word is completed) | the completions
  "lexicomp ''|lang/english.txt lang/german.txt"
  "lexicomp -t ''|lang/english.txt lang/german.txt"
  "lexicomp lang/g|lang/german.txt"
  "lexicomp --all --stats ''|lang/english.txt lang/german.txt"
  "lexicomp --fail-on = ''|error warning"
  "lexicomp --fail-on = w|warning"
  "lexicomp --fail-on=w|--fail-on=warning"
  "lexicomp --diagnostics ''|text json github"
  "lexicomp --stats = ''|text json"
  "lexicomp --output-dir = ''|lang table"
  "lexicomp --output-dir=l|--output-dir=lang"
  "lexicomp --all --report ''|lang table"
  "lexicomp --pseudo=lang/e|--pseudo=lang/english.txt"
  "lexicomp --verify lang/|lang/german.lng lang/old"
  "lexicomp --dump=lang/g|--dump=lang/german.lng"
  "lexicomp --jobs ''|"
  "lexicomp -- --|"
)
for row in "${cases[@]}"; do
  eval "words=(${row%%|*})"
  complete_line "${words[@]}"
  read -ra expected <<<"${row#*|}"
  expect_reply "${row%%|*}" "${expected[@]}"
done
echo "man page and completion: groff clean, every option of --help-all in both, completions pass"
