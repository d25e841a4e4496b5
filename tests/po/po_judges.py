#!/usr/bin/python3
"""--export-po and --import-po judged by tools nobody here wrote: gettext's msgfmt and msgcat,
translate-toolkit and polib (Debian's python3 packages, hence /usr/bin/python3).

Usage: po_judges.py LEXICOMP SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile

import polib
from translate.storage import po as ttk_po

LEXICOMP = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


def run(args, cwd, ok=True):
    result = subprocess.run(args, cwd=cwd, capture_output=True)
    if ok and result.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (args, result.returncode, result.stderr.decode()))
    return result


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def definitions(path):
    """(name, case or None, text, line number) of each definition line, as the language files'
    own rules read them: comments start with '#', ';' or a blank."""
    out = []
    for number, line in enumerate(read(path).split(b"\n"), 1):
        line = line.split(b"\0")[0].rstrip(b"\r ")
        if not line or line[:1] in (b"#", b";", b" ") or b":" not in line:
            continue
        name, text = line.split(b":", 1)
        name = name.rstrip(b" \t")
        base, _, case = name.partition(b".")
        out.append((base.decode("latin-1"), case.decode("latin-1") or None, text, number))
    return out


def to_game(text):
    """A text in the game's character set: Latin-1 with the euro sign at 0xA4."""
    return text.replace("\u20ac", "\xa4").encode("latin-1")


def master_names(directory):
    return [name for name, case, _, _ in definitions(os.path.join(directory, "lang/english.txt"))
            if case is None]


def translations(directory):
    return sorted(f[:-4] for f in os.listdir(os.path.join(directory, "lang"))
                  if f.endswith(".txt") and f != "english.txt")


def contexts_expected(directory, stem):
    """Every master name in master order, each followed by the case variants the translation
    has, in the order of its lines."""
    cases = {}
    for name, case, _, _ in definitions(os.path.join(directory, "lang", stem + ".txt")):
        if case is not None:
            cases.setdefault(name, []).append(name + "." + case)
    out = []
    for name in master_names(directory):
        out.append(name)
        out.extend(cases.get(name, []))
    return out


def judge_export(directory, label):
    """Export everything; msgfmt passes every file, translate-toolkit finds every entry."""
    run([LEXICOMP, "--all", "--export-po=po"], directory)
    po_dir = os.path.join(directory, "po")
    for name in ["english.pot"] + [stem + ".po" for stem in translations(directory)]:
        result = run(["msgfmt", "--check", "-o", "/dev/null", os.path.join(po_dir, name)],
                     directory, ok=False)
        check(result.returncode == 0, "%s: msgfmt --check %s: %s" % (label, name, result.stderr))
    for stem in translations(directory):
        store = ttk_po.pofile.parsefile(os.path.join(po_dir, stem + ".po"))
        units = [u for u in store.units if not u.isheader()]
        check([u.getcontext() for u in units] == contexts_expected(directory, stem),
              "%s: translate-toolkit reads the contexts of %s.po in master order" % (label, stem))
        language = polib.pofile(os.path.join(po_dir, stem + ".po")).metadata.get("Language")
        check(store.parseheader().get("Language") == language,
              "%s: %s.po's Language, %r" % (label, stem, language))


def judge_round_trips(directory, label):
    """Import what was exported, and the same after msgcat and translate-toolkit rewrote it:
    every language file stays byte for byte."""
    po_dir = os.path.join(directory, "po")
    for stem in translations(directory):
        language = os.path.join(directory, "lang", stem + ".txt")
        before = read(language)
        po = os.path.join(po_dir, stem + ".po")
        rewritten = {
            "as exported": read(po),
            "msgcat --sort-output --width=40":
                run(["msgcat", "--sort-output", "--width=40", po], directory).stdout,
        }
        store = ttk_po.pofile.parsefile(po)
        rewritten["translate-toolkit load and save"] = bytes(store)
        check(rewritten["msgcat --sort-output --width=40"] != rewritten["as exported"],
              "%s: msgcat rewrote %s.po" % (label, stem))
        for how, data in rewritten.items():
            path = os.path.join(directory, "rewritten.po")
            write(path, data)
            result = run([LEXICOMP, "--import-po=rewritten.po", "lang/%s.txt" % stem], directory,
                         ok=False)
            check(result.returncode == 0 and result.stderr == b"",
                  "%s: import of %s.po %s: %s" % (label, stem, how, result.stderr[:300]))
            check(read(language) == before,
                  "%s: %s.txt byte for byte after importing it %s" % (label, stem, how))
            write(language, before)


def judge_stale(directory):
    """With --stale, a string whose master text changed since is fuzzy with its old msgid."""
    git = ["git", "-c", "user.name=t", "-c", "user.email=t@example.org"]
    run(["git", "init", "-q"], directory)
    run(git + ["add", "lang"], directory)
    run(git + ["commit", "-q", "-m", "first"], directory)
    master = os.path.join(directory, "lang/english.txt")
    data = read(master)
    old = b"STR_CARGO_MAIL                     :Mail\n"
    check(old in data, "the examples' master has STR_CARGO_MAIL")
    write(master, data.replace(old, b"STR_CARGO_MAIL                     :Letters\n"))
    run([LEXICOMP, "--stale", "--export-po=german.po", "lang/german.txt"], directory)
    store = ttk_po.pofile.parsefile(os.path.join(directory, "german.po"))
    unit = [u for u in store.units if u.getcontext() == "STR_CARGO_MAIL"][0]
    check(unit.isfuzzy(), "translate-toolkit finds the stale string fuzzy")
    check(unit.prev_source == "Mail", "translate-toolkit finds its previous msgid: %r" %
          unit.prev_source)
    check(unit.source == "Letters", "and its msgid today")
    fresh = [u for u in store.units if u.getcontext() == "STR_CARGO_COAL"][0]
    check(not fresh.isfuzzy() and not fresh.prev_source, "a fresh string is neither")
    result = run(["msgfmt", "--check", "-o", "/dev/null", "german.po"], directory, ok=False)
    check(result.returncode == 0, "msgfmt --check of the stale export")


def judge_platform_edits(directory):
    """Edits made with polib as a platform makes them; the imported file is the one computed
    here: changed lines in place, new lines in master order, nothing else moved."""
    stem = translations(directory)[0]
    language = os.path.join(directory, "lang", stem + ".txt")
    before = read(language)
    po_path = os.path.join(directory, "po", stem + ".po")
    po = polib.pofile(po_path)
    own = {name: (text, number) for name, case, text, number in definitions(language)
           if case is None}
    entries = [e for e in po if "." not in e.msgctxt]
    # Texts without commands take no check of their own language's plural form or cases.
    missing = [e for e in entries if e.msgctxt not in own and "{" not in e.msgid][:100]
    present = [e for e in entries if e.msgctxt in own and not e.fuzzy and e.msgstr]
    changed, fuzzy, emptied = present[:10], present[10:15], present[15:20]
    check(len(missing) == 100 and len(emptied) == 5, "enough entries to edit")
    for e in missing:
        e.msgstr = "Neu: " + e.msgid
    for e in changed:
        e.msgstr = e.msgstr + " geändert"
    for e in fuzzy:
        e.msgstr = e.msgstr + " unsicher"
        e.flags.append("fuzzy")
    for e in emptied:
        e.msgstr = ""
    po.append(polib.POEntry(msgctxt="STR_NOT_IN_MASTER", msgid="x", msgstr="y"))
    po.save(po_path)
    unknown_line = [number for number, line in
                    enumerate(read(po_path).decode().split("\n"), 1)
                    if line == 'msgctxt "STR_NOT_IN_MASTER"'][0]

    # The expected file: changed texts replaced behind the first ':' of their lines, each new
    # line behind the line (and case lines) of the nearest name before it in master order.
    lines = before.split(b"\n")
    for e in changed:
        number = own[e.msgctxt][1]
        line = lines[number - 1]
        head, _, _ = line.partition(b":")
        lines[number - 1] = head + b":" + to_game(e.msgstr)
    case_lines = {}
    for name, case, _, number in definitions(language):
        if case is not None:
            case_lines.setdefault(name, set()).add(number)
    new_by_name = {e.msgctxt: e for e in missing}
    behind = {}
    anchor = 0  # no name before: behind the pragmas
    for number, line in enumerate(lines, 1):
        if line.startswith(b"##") and not line.startswith(b"###"):
            anchor = number
        elif line and line[:1] not in (b"#", b";", b" ", b"\r"):
            break
    for name in master_names(directory):
        if name in own:
            anchor = own[name][1]
            while anchor + 1 in case_lines.get(name, ()):
                anchor += 1
        elif name in new_by_name:
            behind.setdefault(anchor, []).append(name)
    out = []
    for number in range(0, len(lines) + 1):
        if number > 0:
            out.append(lines[number - 1])
        for name in behind.get(number, []):
            out.append(to_game("%s:%s" % (name, new_by_name[name].msgstr)))
    expected = b"\n".join(out)

    result = run([LEXICOMP, "--import-po=po/%s.po" % stem, "lang/%s.txt" % stem], directory,
                 ok=False)
    check(result.returncode == 0, "the edited PO imports: %s" % result.stderr[:500])
    check(result.stderr.decode() ==
          "po/%s.po:%d: Warning: msgctxt \"STR_NOT_IN_MASTER\" is no string of "
          "lang/english.txt: not imported\n" % (stem, unknown_line),
          "one warning, for the unknown context: %r" % result.stderr[:500])
    after = read(language)
    check(after == expected, "the imported file is the one computed independently")
    if after != expected:
        a, b = after.split(b"\n"), expected.split(b"\n")
        for k, (x, y) in enumerate(zip(a, b)):
            if x != y:
                print("first difference at line", k + 1, x[:100], y[:100])
                break
    compiled = run([LEXICOMP, "--check", "lang/%s.txt" % stem], directory, ok=False)
    check(compiled.returncode == 0, "the imported file compiles")


def main():
    with tempfile.TemporaryDirectory() as work:
        examples = os.path.join(work, "examples")
        shutil.copytree(os.path.join(SOURCE, "examples/lang"), os.path.join(examples, "lang"))
        os.makedirs(os.path.join(examples, "table"))
        judge_export(examples, "examples")
        judge_round_trips(examples, "examples")
        judge_stale(examples)

        generated = os.path.join(work, "generated")
        run([sys.executable, os.path.join(SOURCE, "bench/generate.py"), "--strings", "60000",
             "--seed", "1", "--translations", "2", "--out", generated], work)
        judge_export(generated, "60,000 strings")
        judge_round_trips(generated, "60,000 strings")
        judge_platform_edits(generated)
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("every judge agreed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
