#!/usr/bin/env bash
# A game's build that adds lexicomp with add_subdirectory() on a machine without nlohmann-json
# (hidden from CMake here): it configures and builds, the language server is left out, and
# --lsp says in one line what to install; everything else works as ever.
#
#   without_json.sh SOURCE_DIR BUILD_DIR CMAKE
set -euo pipefail
src=$1 build=$2 cmake=$3
tmp=$build/packaging-tests/without_json
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -rf "$tmp"
mkdir -p "$tmp"
cp -r "$src/examples/cmake-game" "$tmp/game"
"$cmake" -S "$tmp/game" -B "$tmp/build" -G Ninja -DLEXICOMP_SOURCE_DIR="$src" \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON >"$tmp/configure.log" 2>&1 ||
  fail "configure: $(cat "$tmp/configure.log")"
ninja -C "$tmp/build" >"$tmp/build.log" 2>&1 || fail "build: $(cat "$tmp/build.log")"
grep -q 'src/lsp/' "$tmp/build/build.ninja" && fail "the language server was built without nlohmann-json"
lexicomp=$tmp/build/lexicomp/lexicomp
[[ -x $lexicomp ]] || fail "no lexicomp at $lexicomp"

status=0
err=$("$lexicomp" --lsp </dev/null 2>&1 >"$tmp/out") || status=$?
expected="--lsp is not in this build: install nlohmann-json (Debian: nlohmann-json3-dev) and build lexicomp again"
[[ $status == 1 ]] || fail "--lsp exited with $status"
[[ $err == "$expected" ]] || fail "--lsp said '$err'"
[[ ! -s $tmp/out ]] || fail "--lsp printed on standard output"
"$lexicomp" --help-all | grep -q -- '--lsp' || fail "--help-all lacks --lsp"
"$tmp/build/game" french >/dev/null || fail "the game built without nlohmann-json does not run"
echo "without nlohmann-json: the game builds, --lsp says what to install"
