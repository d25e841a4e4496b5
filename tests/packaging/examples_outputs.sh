#!/usr/bin/env bash
# The README's runs in examples/ leave `git status` clean: examples/.gitignore ignores what
# they write, and none of the inputs.
#
#   examples_outputs.sh SOURCE_DIR BUILD_DIR LEXICOMP
set -Eeuo pipefail
src=$1 build=$2 lexicomp=$3
tmp=$build/packaging-tests/examples_outputs
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v git >/dev/null || fail "git is needed and missing"
rm -rf "$tmp"
mkdir -p "$tmp/repo"
git() { command git -C "$tmp/repo" -c user.name=test -c user.email=test@example.org "$@"; }
git init -q
# The tracked files, where the sources are a checkout: a run there may have left outputs.
if command git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && command git ls-files -z examples | grep -zv '^examples/cmake-game/' |
    xargs -0 cp --parents -t "$tmp/repo")
else
  cp -r "$src/examples" "$tmp/repo/"
  rm -rf "$tmp/repo/examples/cmake-game"
fi
[[ -f $tmp/repo/examples/.gitignore ]] || fail "no examples/.gitignore (is it tracked?)"
ignored_inputs=$(cd "$tmp/repo" && find examples -type f | git check-ignore --no-index --stdin || true)
[[ -z $ignored_inputs ]] || fail "examples/.gitignore ignores inputs: $ignored_inputs"
git add -A
git commit -q -m inputs

runs=(
  ""
  "lang/german.txt"
  "-t lang/german.txt"
  "--all --stats"
  "--all --skip-below=80 --output-dir=build"
  "--all --output-dir=build/out"
  "--all --check --report=status.html"
  "--pseudo=lang/pseudo.lng"
)
for args in "${runs[@]}"; do
  # shellcheck disable=SC2086 # each row is split into its arguments
  (cd "$tmp/repo/examples" && "$lexicomp" $args) >"$tmp/run.log" 2>&1 ||
    fail "lexicomp $args: $(cat "$tmp/run.log")"
done
# A first run without table/ leaves tmp.xxx behind.
mv "$tmp/repo/examples/table" "$tmp/table"
if (cd "$tmp/repo/examples" && "$lexicomp") >"$tmp/run.log" 2>&1; then
  fail "a master run without table/ succeeded"
fi
mv "$tmp/table" "$tmp/repo/examples/table"

status=$(git status --porcelain --untracked-files=all)
[[ -z $status ]] || fail "git status after the README's runs:
$status"
# The runs wrote what the ignore file is for, so the clean status says something.
expected="examples/build/
examples/lang/english.lng
examples/lang/german.lng
examples/lang/pseudo.lng
examples/status.html
examples/table/strings.h
examples/tmp.xxx"
written=$(git status --porcelain --ignored | sed -n 's/^!! //p' | sort)
[[ $written == "$expected" ]] || fail "the runs wrote
$written
expected
$expected"
echo "examples: the README's runs leave git status clean"
