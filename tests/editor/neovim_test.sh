#!/usr/bin/env bash
# Neovim's built-in LSP client, headless, against lexicomp --lsp: diagnostics against
# --check --keep-going, hover, definition and completion, edits and a master change.
#   neovim_test.sh SOURCE_DIR LEXICOMP
set -euo pipefail
src=$1 lexicomp=$2
if ! command -v nvim >/dev/null; then
  echo "SKIPPED: nvim is not installed (Debian's neovim; .ci/run installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ws/lang" "$work/ws/table"
cp "$src/tests/editor/fixture/english.txt" "$work/ws/lang/english.txt"
cp "$src/tests/editor/fixture/de.txt" "$work/ws/lang/de.txt"
before=$(cd "$work/ws" && find . -type f -printf '%p %s %T@\n' | sort)
LEXICOMP=$lexicomp WORKDIR=$work/ws RESULT=$work/result timeout 120 \
  nvim --headless -u NONE -i NONE -n -c "luafile $src/tests/editor/neovim_client.lua" \
  </dev/null >"$work/nvim.log" 2>&1 || true
if [[ ! -f $work/result ]]; then
  echo "FAIL: Neovim wrote no result"
  cat "$work/nvim.log"
  exit 1
fi
cat "$work/result"
after=$(cd "$work/ws" && find . -type f -printf '%p %s %T@\n' | sort)
[[ $before == "$after" ]] || { echo "FAIL: the server wrote into the workspace"; exit 1; }
grep -q '^FAIL' "$work/result" && exit 1
tail -n 1 "$work/result" | grep -qx done || { echo "FAIL: the client did not finish"; exit 1; }
echo "Neovim client: all checks passed"
