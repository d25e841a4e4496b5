#!/usr/bin/env bash
# The example game's build with lexicomp_add_languages(): once against an installed lexicomp
# (find_package), once through add_subdirectory(), both build trees on one source tree that
# neither writes into; what Ninja runs again after each kind of change; the same outputs from
# clean builds at -j32.
#
#   game_build.sh SOURCE_DIR BUILD_DIR CMAKE
set -Eeuo pipefail
src=$1 build=$2 cmake=$3
tmp=$build/packaging-tests/game_build
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in ninja cmp sha256sum; do
  command -v "$tool" >/dev/null || fail "$tool is needed and missing (.ci/run installs it)"
done
rm -rf "$tmp"
mkdir -p "$tmp"

# Everything under a directory that a write would change: names, sizes, times and contents,
# and the times of directories, which a file created and removed again changes too.
snapshot() {
  (
    cd "$1"
    find . -type f -printf '%p %s %T@\n' | sort
    find . -type f -print0 | sort -z | xargs -0 -r sha256sum
    find . -type d -printf '%p %T@\n' | sort
  )
}

# Runs ninja in build tree $1 and sets `ran` to the descriptions of the steps it ran, one a
# line, sorted; `log` holds everything it printed.
ran="" log=""
run_ninja() {
  local dir=$1
  shift
  if ! log=$(ninja -C "$dir" -j32 "$@" 2>&1); then
    printf '%s\n' "$log" >&2
    fail "ninja failed in $dir"
  fi
  ran=$(sed -n 's/^\[[0-9]*\/[0-9]*\] //p' <<<"$log" | grep -v '^Re-running CMake' | sort || true)
}

expect_ran() {
  local dir=$1 what=$2 expected
  expected=$(printf '%s\n' "${@:3}" | sed '/^$/d' | sort)
  if [[ $ran != "$expected" ]]; then
    printf '%s\n' "$log" >&2
    fail "$what in $dir: ran
$ran
expected
$expected"
  fi
}

# Right after a build nothing is left: Ninja says so and explains no step as dirty.
expect_no_work() {
  local dir=$1 what=$2
  run_ninja "$dir" -d explain
  if ! grep -qx 'ninja: no work to do.' <<<"$log" || grep -q 'ninja explain' <<<"$log"; then
    printf '%s\n' "$log" >&2
    fail "$dir: work left after $what"
  fi
}

# Time stamps of every file under $@, to tell which a build rewrote.
stamps() { find "$@" -type f -printf '%p %T@\n' | sort; }

expect_game() {
  local dir=$1 language=$2 expected=$3 out
  out=$("$dir/game" "$language") || fail "$dir/game $language failed"
  [[ $out == "$expected" ]] || fail "$dir/game $language printed
$out
expected
$expected"
}

# --- Install, and the CMake package's version file ---
prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" ||
  fail "cmake --install failed: $(cat "$tmp/install.log")"
for file in bin/lexicomp share/man/man1/lexicomp.1.gz share/bash-completion/completions/lexicomp \
  lib/cmake/lexicomp/lexicompConfig.cmake lib/cmake/lexicomp/lexicompConfigVersion.cmake; do
  [[ -f $prefix/$file ]] || fail "cmake --install left out $file"
done
[[ $("$prefix/bin/lexicomp" -v) == '$Revision: 4340 $' ]] || fail "installed lexicomp -v"

probe=$tmp/probe
mkdir -p "$probe"
for wanted in 1.0 2.0; do
  cat >"$probe/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(probe NONE)
find_package(lexicomp $wanted REQUIRED)
get_target_property(config lexicomp::lexicomp IMPORTED_CONFIGURATIONS)
get_target_property(location lexicomp::lexicomp IMPORTED_LOCATION_\${config})
message(STATUS "lexicomp \${lexicomp_VERSION} at \${location}")
EOF
  rm -rf "$probe/build"
  if "$cmake" -S "$probe" -B "$probe/build" -DCMAKE_PREFIX_PATH="$prefix" >"$probe/log" 2>&1; then
    [[ $wanted == 1.0 ]] || fail "find_package(lexicomp $wanted) accepted version 1.0.0"
    grep -q "lexicomp 1.0.0 at $prefix/bin/lexicomp" "$probe/log" ||
      fail "find_package(lexicomp): $(cat "$probe/log")"
  else
    [[ $wanted == 2.0 ]] || fail "find_package(lexicomp $wanted): $(cat "$probe/log")"
  fi
done

# Calls that cannot work are refused when the game is configured, with the reason.
mkdir -p "$probe/lang" "$probe/texts"
touch "$probe/lang/english.txt" "$probe/texts/english.txt"
refusals=(
  "LANG_DIR texts|LANG_DIR must be a directory named 'lang'"
  "LANG_DIR lang TODO WARNING|TODO and WARNING exclude each other"
  "LANG_DIR lang MIN_COMPLETE 80%|MIN_COMPLETE needs a percentage such as 80 or 99.5"
  "LANG_DIR lang MIN_COMPLETE 120|MIN_COMPLETE needs a percentage such as 80 or 99.5, from 0 to 100 with at most two decimals, not '120'"
  "LANG_DIR lang SKIP_BELOW 120|SKIP_BELOW needs a percentage such as 80 or 99.5, from 0 to 100 with at most two decimals, not '120'"
  "LANG_DIR lang SKIP_BELOW 80%|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW 100.01|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW 99.999|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW 1e1|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW -1|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW .5|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW 5.|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW 0100|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW 80,5|SKIP_BELOW needs a percentage such as 80 or 99.5"
  "LANG_DIR lang SKIP_BELOW \"\"|SKIP_BELOW needs a percentage such as 80 or 99.5, from 0 to 100 with at most two decimals, not ''"
  "LANG_DIR lang SKIP_BELOW|SKIP_BELOW needs a percentage such as 80 or 99.5, from 0 to 100 with at most two decimals, not ''"
  "LANG_DIR lang SKIP_BELOW 80 MIN_COMPLETE 80|SKIP_BELOW and MIN_COMPLETE are the same argument"
  "LANG_DIR lang OUTPUT_DIR \${CMAKE_CURRENT_SOURCE_DIR}|OUTPUT_DIR must not be the directory"
  "LANG_DIR lang)\nlexicomp_add_languages(more LANG_DIR lang OUTPUT_DIR strings|already the OUTPUT_DIR"
)
for row in "${refusals[@]}"; do
  printf '%b\n' "cmake_minimum_required(VERSION 3.20)\nproject(probe NONE)" \
    "find_package(lexicomp REQUIRED)\nlexicomp_add_languages(strings ${row%%|*})" \
    >"$probe/CMakeLists.txt"
  rm -rf "$probe/build"
  if "$cmake" -S "$probe" -B "$probe/build" -DCMAKE_PREFIX_PATH="$prefix" >"$probe/log" 2>&1; then
    fail "lexicomp_add_languages(strings ${row%%|*}) was accepted"
  fi
  tr -s ' \n' ' ' <"$probe/log" | grep -qF "${row#*|}" ||
    fail "lexicomp_add_languages(strings ${row%%|*}): $(cat "$probe/log")"
done

# A value of the option's rule is passed on as written; MIN_COMPLETE, the old name, with a
# deprecation message.
acceptances=(
  "SKIP_BELOW 0|--skip-below=0"
  "SKIP_BELOW 100|--skip-below=100"
  "SKIP_BELOW 100.00|--skip-below=100.00"
  "SKIP_BELOW 99.75|--skip-below=99.75"
  "SKIP_BELOW 007.5|--skip-below=007.5"
  "MIN_COMPLETE 50|--skip-below=50"
)
echo 'STR_A:a' >"$probe/lang/english.txt"
echo 'STR_A:b' >"$probe/lang/german.txt"
for row in "${acceptances[@]}"; do
  printf '%s\n' "cmake_minimum_required(VERSION 3.20)" "project(probe NONE)" \
    "find_package(lexicomp REQUIRED)" "lexicomp_add_languages(strings LANG_DIR lang ${row%%|*})" \
    >"$probe/CMakeLists.txt"
  rm -rf "$probe/build"
  "$cmake" -S "$probe" -B "$probe/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$probe/log" 2>&1 ||
    fail "lexicomp_add_languages(strings LANG_DIR lang ${row%%|*}): $(cat "$probe/log")"
  grep -qF -- "${row#*|} lang/german.txt" "$probe/build/build.ninja" ||
    fail "${row%%|*} does not run ${row#*|}: $(grep -F lexicomp "$probe/build/build.ninja")"
  deprecation="MIN_COMPLETE is deprecated: it leaves out a translation below it, as --skip-below does; call it SKIP_BELOW"
  if [[ $row == MIN_COMPLETE* ]]; then
    tr -s ' \n' ' ' <"$probe/log" | grep -qF "CMake Deprecation Warning" ||
      fail "MIN_COMPLETE without a deprecation warning: $(cat "$probe/log")"
    tr -s ' \n' ' ' <"$probe/log" | grep -qF "$deprecation" ||
      fail "MIN_COMPLETE without its deprecation message: $(cat "$probe/log")"
  elif grep -q Deprecat "$probe/log"; then
    fail "${row%%|*} gives a deprecation message: $(cat "$probe/log")"
  fi
done
rm "$probe/lang/german.txt"

# Without SKIP_BELOW each pack is the declared output of its step; TODO passes -t.
todo=$tmp/todo
mkdir -p "$todo/lang" "$tmp/todo-direct/table"
cp "$src/examples/lang/english.txt" "$src/examples/lang/german.txt" "$todo/lang/"
cp -r "$todo/lang" "$tmp/todo-direct/"
printf '%s\n' "cmake_minimum_required(VERSION 3.20)" "project(todo NONE)" \
  "find_package(lexicomp REQUIRED)" "lexicomp_add_languages(strings LANG_DIR lang TODO)" \
  >"$todo/CMakeLists.txt"
"$cmake" -S "$todo" -B "$todo/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$todo/log" 2>&1 ||
  fail "configure with TODO: $(cat "$todo/log")"
grep -q "^build strings/lang/german.lng" "$todo/build/build.ninja" ||
  fail "without SKIP_BELOW the pack is not the step's output"
run_ninja "$todo/build"
expect_ran "$todo/build" "a build with TODO" "lexicomp: strings: lang/english.txt" \
  "lexicomp: strings: lang/german.txt"
(cd "$tmp/todo-direct" && "$prefix/bin/lexicomp" -t lang/german.txt) ||
  fail "lexicomp -t lang/german.txt failed"
cmp -s "$todo/build/strings/lang/german.lng" "$tmp/todo-direct/lang/german.lng" ||
  fail "the TODO build's pack is not what lexicomp -t writes"
grep -q '<TODO> ' "$todo/build/strings/lang/german.lng" || fail "no <TODO> in the TODO build's pack"
expect_no_work "$todo/build" "a build with TODO"
rm "$todo/build/strings/lang/german.lng"
run_ninja "$todo/build"
expect_ran "$todo/build" "a deleted pack" "lexicomp: strings: lang/german.txt"

# --- Two build trees on one source tree ---
# A copy of the example, so that the changes below leave the repository alone; 24 more
# translations (copies of the French) give the parallel build something to race on. The
# subdirectory build takes a copy of lexicomp's sources too, which nobody edits meanwhile,
# so that any write into them shows.
game=$tmp/game-src lexicomp_src=$tmp/lexicomp-src
cp -r "$src/examples/cmake-game" "$game"
for n in $(seq -w 1 24); do cp "$game/lang/french.txt" "$game/lang/extra$n.txt"; done
mkdir "$lexicomp_src"
for entry in "$src"/* "$src"/.[!.]*; do
  case ${entry##*/} in .git | build*) continue ;; esac
  [[ $entry -ef $build ]] || cp -r "$entry" "$lexicomp_src/"
done
snapshot "$game" >"$tmp/game.before"
snapshot "$lexicomp_src" >"$tmp/lexicomp-src.before"
snapshot "$src/examples" >"$tmp/examples.before"

installed=$tmp/installed subdir=$tmp/subdir
"$cmake" -S "$game" -B "$installed" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$tmp/configure-installed.log" 2>&1 || fail "configure: $(cat "$tmp/configure-installed.log")"
"$cmake" -S "$game" -B "$subdir" -G Ninja -DLEXICOMP_SOURCE_DIR="$lexicomp_src" -DCMAKE_BUILD_TYPE=Debug \
  >"$tmp/configure-subdir.log" 2>&1 || fail "configure: $(cat "$tmp/configure-subdir.log")"
grep -q "cd $game && $prefix/bin/lexicomp --output-dir=" "$installed/build.ninja" ||
  fail "the installed tree does not run the installed lexicomp"
# As a subdirectory, lexicomp brings neither its tests nor GoogleTest.
targets=$(ninja -C "$subdir" -t targets all)
if grep -q lexicomp_tests <<<"$targets" || grep -q '^GTest_DIR' "$subdir/CMakeCache.txt"; then
  fail "add_subdirectory() of lexicomp forces its tests on the game"
fi

translations=(extra{01..24}.txt french.txt spanish.txt)
all_steps=("lexicomp: game_strings: lang/english.txt")
for t in "${translations[@]}"; do all_steps+=("lexicomp: game_strings: lang/$t"); done
game_steps=("Building CXX object CMakeFiles/game.dir/src/main.cpp.o" "Linking CXX executable game")
warning='lang/spanish.txt:0: Warning: 30.0% translated, below 50.0%: not compiled'
welcome=$'English (UK): Welcome aboard, captain!\nFran\xc3\xa7ais: Bienvenue \xc3\xa0 bord, capitaine !'

run_ninja "$installed"
expect_ran "$installed" "first build" "${all_steps[@]}" "${game_steps[@]}"
grep -qxF "$warning" <<<"$log" || fail "no warning for the skipped Spanish: $log"
run_ninja "$subdir"
grep -qxF "$warning" <<<"$log" || fail "no warning for the skipped Spanish: $log"

[[ $(snapshot "$game") == "$(cat "$tmp/game.before")" ]] ||
  fail "a build wrote into the game's source tree: $(diff "$tmp/game.before" <(snapshot "$game"))"
[[ $(snapshot "$src/examples") == "$(cat "$tmp/examples.before")" ]] ||
  fail "a build wrote into examples/"
[[ $(snapshot "$lexicomp_src") == "$(cat "$tmp/lexicomp-src.before")" ]] ||
  fail "a build wrote into lexicomp's sources: $(diff "$tmp/lexicomp-src.before" \
    <(snapshot "$lexicomp_src"))"

for tree in "$installed" "$subdir"; do
  expect_game "$tree" french "$welcome"
  out=$tree/game_strings
  [[ ! -e $out/lang/spanish.lng ]] || fail "$tree: Spanish below SKIP_BELOW was compiled"
  if err=$("$tree/game" spanish 2>&1 >/dev/null); then fail "$tree/game spanish succeeded"; fi
  [[ $err == "game: $out/lang/spanish.lng: cannot open the language pack" ]] ||
    fail "game spanish: $err"
  for n in {01..24}; do
    cmp -s "$out/lang/extra$n.lng" "$out/lang/french.lng" || fail "$tree: extra$n.lng differs"
  done
  expect_no_work "$tree" "the first build"
done
# Both ways of bringing lexicomp in build the same bytes.
diff -r "$installed/game_strings" "$subdir/game_strings" >/dev/null ||
  fail "the installed and the subdirectory lexicomp wrote different outputs"

# The game refuses packs that do not fit its header.
bad=$tmp/bad-packs
mkdir -p "$bad"
cp "$installed/game_strings/lang/english.lng" "$installed/game_strings/lang/french.lng" "$bad/"
printf '\x01\x02\x03\x04' | dd of="$bad/french.lng" bs=1 seek=4 conv=notrunc status=none
version=$(sed -n 's/.*LANGUAGE_PACK_VERSION = \(0x[0-9A-F]*\),/\1/p' \
  "$installed/game_strings/table/strings.h")
if err=$("$installed/game" french "$bad" 2>&1 >/dev/null); then fail "game took a pack of another version"; fi
[[ $err == "game: $bad/french.lng: pack version 0x04030201, but this game's strings are version"\
" $(printf '0x%08X' "$version"); rebuild the packs" ]] || fail "game on a wrong version: $err"
printf 'not a pack' >"$bad/english.lng"
if err=$("$installed/game" french "$bad" 2>&1 >/dev/null); then fail "game took a file that is no pack"; fi
[[ $err == "game: $bad/english.lng: not a language pack" ]] || fail "game on no pack: $err"

# --- Parallel steps: clean builds at -j32 give the same bytes ---
cp -r "$installed/game_strings" "$tmp/first-outputs"
for round in 1 2; do
  ninja -C "$installed" -t clean >/dev/null
  rm -rf "$installed/game_strings"
  run_ninja "$installed"
  expect_ran "$installed" "clean build $round" "${all_steps[@]}" "${game_steps[@]}"
  diff -r "$tmp/first-outputs" "$installed/game_strings" >/dev/null ||
    fail "clean build $round at -j32 wrote other outputs"
  leftovers=$(find "$installed/game_strings" -name '*.tmp.*' -o -name tmp.xxx)
  [[ -z $leftovers ]] || fail "temporary files left: $leftovers"
done

# Rewrites a file in place, as an editor that keeps the inode does: the directory's time
# stamp stays, so the build does not re-configure.
rewrite() {
  local file=$1 text
  text=$(sed "$2" "$file")
  printf '%s\n' "$text" >"$file"
}

# --- Touching one translation rebuilds its pack only ---
touch "$game/lang/french.txt"
for tree in "$installed" "$subdir"; do
  before=$(stamps "$tree/game_strings" "$tree/game" "$tree/CMakeFiles/game.dir")
  run_ninja "$tree"
  expect_ran "$tree" "touching french.txt" "lexicomp: game_strings: lang/french.txt"
  after=$(stamps "$tree/game_strings" "$tree/game" "$tree/CMakeFiles/game.dir")
  changed=$(diff <(echo "$before") <(echo "$after") | sed -n 's/^> \([^ ]*\) .*/\1/p' || true)
  [[ $changed == "$tree/game_strings/lang/french.lng" ]] ||
    fail "touching french.txt rewrote: $changed"
  expect_no_work "$tree" "touching french.txt"
done

# --- A master text changed, ids and commands alike: new packs, the same strings.h ---
rewrite "$game/lang/english.txt" 's/Welcome aboard, captain!/Welcome aboard, Captain!/'
translation_steps=()
for t in "${translations[@]}"; do translation_steps+=("lexicomp: game_strings: lang/$t"); done
for tree in "$installed" "$subdir"; do
  header=$tree/game_strings/table/strings.h
  cp "$header" "$tmp/strings.h.before"
  before=$(stamps "$header" "$tree/game" "$tree/CMakeFiles/game.dir")
  run_ninja "$tree"
  expect_ran "$tree" "a master text changed" "lexicomp: game_strings: lang/english.txt" \
    "${translation_steps[@]}"
  [[ $(stamps "$header" "$tree/game" "$tree/CMakeFiles/game.dir") == "$before" ]] ||
    fail "$tree: a master text change touched strings.h, an object or the game"
  cmp -s "$header" "$tmp/strings.h.before" || fail "$tree: strings.h changed"
  expect_game "$tree" french "${welcome/captain!/Captain!}"
  expect_no_work "$tree" "a master text changed"
done

# A new string changes the ids: then the game is compiled again, and its packs still fit.
printf 'STR_MENU_CREDITS          :Credits\n' >>"$game/lang/english.txt"
for tree in "$installed" "$subdir"; do
  run_ninja "$tree"
  expect_ran "$tree" "a new master string" "lexicomp: game_strings: lang/english.txt" \
    "${translation_steps[@]}" "${game_steps[@]}"
  expect_game "$tree" french "${welcome/captain!/Captain!}"
  expect_no_work "$tree" "a new master string"
done

# --- A new translation is picked up without a manual re-configure; a removed one's pack goes ---
cp "$game/lang/french.txt" "$game/lang/dutch.txt"
for tree in "$installed" "$subdir"; do
  run_ninja "$tree"
  grep -q 'Re-running CMake' <<<"$log" || fail "$tree: no re-configure for a new translation"
  expect_ran "$tree" "a new translation" "lexicomp: game_strings: lang/dutch.txt"
  cmp -s "$tree/game_strings/lang/dutch.lng" "$tree/game_strings/lang/french.lng" ||
    fail "$tree: dutch.lng is not the French pack"
  expect_no_work "$tree" "a new translation"
done
rm "$game/lang/dutch.txt"
for tree in "$installed" "$subdir"; do
  run_ninja "$tree"
  grep -q 'Re-running CMake' <<<"$log" || fail "$tree: no re-configure for a removed translation"
  expect_ran "$tree" "a removed translation"
  [[ ! -e $tree/game_strings/lang/dutch.lng ]] || fail "$tree: the pack of a removed translation stays"
  expect_no_work "$tree" "a removed translation"
done

# --- SKIP_BELOW: a language that reaches it is compiled; one that falls below goes ---
spanish=$(cat "$game/lang/spanish.txt")
printf '%s\n' 'STR_MENU_LOAD_GAME        :Cargar partida' 'STR_MENU_SETTINGS         :Ajustes' \
  'STR_COPYRIGHT             ::' >>"$game/lang/spanish.txt"
for tree in "$installed" "$subdir"; do
  run_ninja "$tree"
  expect_ran "$tree" "Spanish at 54.5%" "lexicomp: game_strings: lang/spanish.txt"
  ! grep -q Warning <<<"$log" || fail "$tree: a warning for Spanish at 54.5%: $log"
  [[ -f $tree/game_strings/lang/spanish.lng ]] || fail "$tree: no spanish.lng at 54.5%"
  expect_no_work "$tree" "Spanish reached 50%"
done
printf '%s\n' "$spanish" >"$game/lang/spanish.txt"
for tree in "$installed" "$subdir"; do
  run_ninja "$tree"
  expect_ran "$tree" "Spanish back at 27.2%" "lexicomp: game_strings: lang/spanish.txt"
  grep -q "$tree/game_strings/lang/spanish.lng was removed" <<<"$log" ||
    fail "$tree: no word of the removed pack: $log"
  [[ ! -e $tree/game_strings/lang/spanish.lng ]] || fail "$tree: a stale spanish.lng stays"
  expect_no_work "$tree" "Spanish fell below 50%"
done

[[ $(snapshot "$src/examples") == "$(cat "$tmp/examples.before")" ]] ||
  fail "the test wrote into examples/"
echo "game build: installed and add_subdirectory() lexicomp, incremental and -j32 builds pass"
