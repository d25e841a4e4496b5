#!/usr/bin/env bash
# The .deb that `cpack -G DEB` makes: its control fields and contents, its compressed man page
# and changelog, its copyright file, lintian with no error; unpacked (never installed), its
# binary compiles examples/ as the built one does and its CMake package builds the example game.
#
#   debian_package.sh SOURCE_DIR BUILD_DIR CMAKE LEXICOMP VERSION
# Exits with 77 (skipped) when dpkg-deb is missing, or after every other check when lintian is;
# .ci/run installs both.
set -Eeuo pipefail
src=$1 build=$2 cmake=$3 lexicomp=$4 version=$5
tmp=$build/packaging-tests/debian_package
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: dpkg-deb is missing (apt-get install dpkg)"
  exit 77
fi
cpack=$(dirname "$cmake")/cpack
[[ -x $cpack ]] || fail "no cpack beside $cmake"
for tool in dpkg-shlibdeps file ninja; do
  command -v "$tool" >/dev/null || fail "$tool is needed and missing (.ci/run installs it)"
done
rm -rf "$tmp"
mkdir -p "$tmp"

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$tmp/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$tmp/out/lexicomp_${version}_$arch.deb
[[ -f $deb ]] || fail "no $deb: $(ls "$tmp/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == lexicomp ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
# Found by dpkg-shlibdeps from the binary, with versions.
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  [[ $depends == *"$library (>= "* ]] || fail "Depends lacks $library: $depends"
done
description=$(field Description)
[[ $(head -1 <<<"$description") == "compiler for the user-interface strings of a game" ]] ||
  fail "Description: $description"
[[ $description == *"lexicomp_add_languages()"* ]] || fail "no long description: $description"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in usr/bin/lexicomp usr/share/man/man1/lexicomp.1.gz usr/share/doc/lexicomp/copyright \
  usr/share/doc/lexicomp/changelog.gz usr/share/bash-completion/completions/lexicomp usr/lib/cmake/lexicomp/lexicompConfig.cmake \
  usr/lib/cmake/lexicomp/lexicompConfigVersion.cmake usr/lib/cmake/lexicomp/lexicompTargets.cmake \
  usr/lib/cmake/lexicomp/LexicompAddLanguages.cmake; do
  grep -qx "\./$file" <<<"$contents" || fail "the package lacks /$file"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
unpacked=$root/usr/bin/lexicomp
[[ $(file -b "$unpacked") == *", stripped"* ]] || fail "not stripped: $(file -b "$unpacked")"
[[ $("$unpacked" -v) == '$Revision: 4340 $' ]] || fail "lexicomp -v: $("$unpacked" -v)"
grep -qx '\./usr/share/man/man1/lexicomp\.1' <<<"$contents" && fail "an uncompressed man page too"

# gzip -9n: the same bytes for the same page, with no name or time stamp in the header.
doc=$root/usr/share/doc/lexicomp
cmp -s "$root/usr/share/man/man1/lexicomp.1.gz" <(gzip -9n <"$src/man/lexicomp.1") ||
  fail "the man page is not the source page compressed with gzip -9n"
[[ $(od -An -tx1 -N8 "$root/usr/share/man/man1/lexicomp.1.gz" | tr -d ' ') == 1f8b080000000000 ]] ||
  fail "the man page's gzip header holds a name or time stamp"
changelog=$(gzip -dc "$doc/changelog.gz") || fail "changelog.gz is not gzip"
[[ $(head -1 <<<"$changelog") == "lexicomp ($version) unstable; urgency=medium" ]] ||
  fail "the changelog is not of version $version: $changelog"

# The copyright file in the machine-readable form, with the licence of LICENSE word for word.
copyright=$doc/copyright
[[ $(head -1 "$copyright") == \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not machine-readable: $(head -1 "$copyright")"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no Files: * paragraph"
grep -qx 'Copyright: 2026 The lexicomp developers' "$copyright" || fail "no copyright holder"
grep -qx 'Copyright (c) 2026 The lexicomp developers' "$src/LICENSE" || fail "LICENSE: no holder"
[[ $(grep -c '^License: Expat$' "$copyright") == 2 ]] || fail "no Expat (MIT) licence paragraph"
cmp -s <(awk '/^License: Expat$/ {n++; next} n == 2' "$copyright" | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' "$src/LICENSE") ||
  fail "the licence text of the copyright file differs from LICENSE"

# examples/ is read in place; the outputs go to the temporary directory only.
before=$(cd "$src/examples" && find . -printf '%p %s %T@\n' | sort)
(cd "$src/examples" && "$unpacked" --output-dir="$tmp/deb-out" --all --stats) \
  >"$tmp/deb-run.log" 2>&1 || fail "the unpacked lexicomp failed: $(cat "$tmp/deb-run.log")"
(cd "$src/examples" && "$lexicomp" --output-dir="$tmp/built-out" --all --stats) \
  >"$tmp/built-run.log" 2>&1 || fail "the built lexicomp failed: $(cat "$tmp/built-run.log")"
[[ $(cd "$src/examples" && find . -printf '%p %s %T@\n' | sort) == "$before" ]] ||
  fail "a run wrote into examples/"
cmp -s "$tmp/deb-run.log" "$tmp/built-run.log" || fail "the two runs printed differently"
for file in table/strings.h lang/english.lng lang/german.lng; do
  [[ -f $tmp/deb-out/$file ]] || fail "the unpacked lexicomp wrote no $file"
done
diff -r "$tmp/deb-out" "$tmp/built-out" >/dev/null || fail "the unpacked lexicomp wrote other bytes"

# The package's CMake files are relocatable: the example game builds against the unpacked tree.
"$cmake" -S "$src/examples/cmake-game" -B "$tmp/game" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" \
  >"$tmp/game.log" 2>&1 || fail "configure against the package: $(cat "$tmp/game.log")"
grep -q "$unpacked --output-dir=" "$tmp/game/build.ninja" || fail "the game does not use $unpacked"
ninja -C "$tmp/game" >>"$tmp/game.log" 2>&1 || fail "build against the package: $(cat "$tmp/game.log")"
out=$("$tmp/game/game" french) || fail "the game failed"
[[ $out == $'English (UK): Welcome aboard, captain!\nFran\xc3\xa7ais: Bienvenue \xc3\xa0 bord, capitaine !' ]] ||
  fail "the game printed: $out"

# lintian, Debian's package checker: no error. Its other findings are shown, not judged.
if ! command -v lintian >/dev/null; then
  echo "SKIPPED: lintian is missing (apt-get install lintian): every other check passed"
  exit 77
fi
lintian_status=0
findings=$(lintian --display-info --pedantic "$deb" 2>&1) || lintian_status=$?
printf '%s\n' "$findings"
if grep -q '^E: ' <<<"$findings" || ((lintian_status)); then
  fail "lintian reports errors (exit status $lintian_status)"
fi
echo "debian package: fields, contents, docs, lintian, the unpacked binary and its CMake package pass"
