#!/usr/bin/env python3
"""Run two lexicomp binaries on the same inputs and compare everything they do.

  bench/equivalence.py BEFORE AFTER [--strings N] [--work DIR] [--keep] [--only NAME]

For a change that must not change behaviour (a faster pass, say): every command line below
runs once per binary, each in a fresh copy of its input directory, and the exit status,
standard output, standard error and every file the directory holds afterwards must be equal
byte for byte. The inputs: examples/; bench/generate.py's master and translation (also with
--translations 5); stress/make_inputs.py's directories; and small hostile directories made
here, whose texts hit every diagnostic of the scanner, the signature, the template check, the
encoder and the choices, at every moment a pass reports them. Exits 1 on any difference.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What a directory with translations is run with. {T} is each translation in turn, {P} its
# pack. A tuple is several command lines run one after the other in the same directory, for
# the actions that read what a run wrote.
TRANSLATION_RUNS = [
    ["--lint", "--check", "{T}"],
    ["--all", "--lint", "--check", "--stats"],
    ["--all", "--output-dir=out", "--skip-below=50", "--min-complete=70", "--stats=json"],
    (["--all", "-t"], ["--dump=lang/english.lng"], ["--dump={P}", "{T}"],
     ["--verify={P}", "-t", "{T}"], ["--verify={P}", "{T}", "--diagnostics=json"],
     ["--verify=lang/english.lng", "--diagnostics=github", "--path-prefix=game/"]),
    [],
    ["{T}"],
    ["-t", "{T}"],
    ["-w", "{T}"],
    ["--check", "--diagnostics=json", "{T}"],
    ["--all"],
    ["--all", "-t", "--jobs=1", "--stats"],
    ["--all", "-w", "--stats=json"],
    ["--all", "--check", "--fail-on=warning", "--diagnostics=github"],
    ["--all", "-t", "--report=report.html", "--pseudo=lang/pseudo.lng"],
    ["--pseudo=lang/pseudo.lng"],
    ["--all", "--export-po=po"],
    # A translation through PO and back, as a platform that changed nothing would send it.
    (["--export-po=x.po", "{T}"], ["--import-po=x.po", "{T}"]),
]
MASTER_RUNS = [[], ["--check", "--stats"], ["--pseudo=lang/pseudo.lng"], ["--all", "-t"],
               ["--export-po=english.pot"],
               ["--lint", "--check"],
               (["--output-dir=out"], ["--verify=out/lang/english.lng", "--output-dir=out"],
                ["--dump=out/lang/english.lng", "--diagnostics=json", "--path-prefix=p/"])]


def hostile_cases():
    """name -> {file: bytes}. Every master is lang/english.txt; translations lang/xx*.txt."""
    cases = {}

    def case(name, master, **translations):
        files = {"lang/english.txt": master.encode("latin-1")}
        for tname, text in translations.items():
            files["lang/%s.txt" % tname] = text.encode("latin-1")
        cases[name] = files

    # Errors of master texts are repeated by each template check, at the translation's line.
    case("master_errors",
         "##case nom\nA:ok {NUM}\nB:x{FOO}{NUM}\nC:{BLUE\nD:{STRING.nom} {1:COMMA}\nE:{NUM}{P a b\n"
         "F:tail {STRING\nF.nom:{BAR}\nG:plain\n",
         xx="A:ja {NUM}\nB:{NUM}\nB:y{NUM}\nC:{BLUE}\nD:{STRING} {1:COMMA}\nE:{NUM}\nF::\n"
            "G:g\nF.nom:z\nB.nom:{NUM}\n",
         yy="##case acc\nB:{NUM}{FOO}\nZZ:unknown\nA:{COMMA}\n")
    # A fatal problem in the middle, after warnings of earlier strings.
    case("master_fatal_middle",
         "A:{BLUE x}\nB:{SETX 5}{NUM}\nC:{1}\nD:{FOO}\n",
         xx="A:{BLUE}\nB:{SETX 5}{NUM}\n")
    for i, text in enumerate(["{08:NUM}", "{BLUE.nom}", "{STRING.dat}",
                              "{P " + "a" * 250 + "}", "{G=" + "b" * 249 + "}", "{STRING.no"]):
        case("master_scan_fatal_%d" % i, "##case nom\nA:{BLUE x}\nB:pre " + text + " post\nC:c\n",
             xx="A:{BLUE}\nC:{FOO}\nB:b\n")
    # Signature fatals come with the pack in a master run, with the check in a translation.
    for i, text in enumerate(["{1:BLUE}", "{0:NBSP}", "{32:NUM}", "{4000000000:NUM}",
                              "{1:STRING} {0:COMMA} {NUM}", "{BLUE}" * 33, "{NUM}" * 33]):
        case("master_signature_fatal_%d" % i, "A:{BLUE x}\nB:" + text + "\nC:{RED y}\n",
             xx="A:{BLUE}\nC:{RED}\n", yy="A:{BLUE}\nB:{NUM}\nC:{RED}\n")
    # Case names: declared in the master, only in a translation, empty, and in the middle of a
    # translation after lines that use them; an empty case name takes the first free number.
    case("case_names",
         "##case nom gen\nA:{STRING.nom} {STRING.}\nA.gen:{STRING.gen}\nB:{STRING1.} x\n"
         "C:{STRING}\nD:{STRING.gen}{NUM}\n",
         xx="##case acc\nA:{STRING.acc} {STRING.}\nA.acc:{STRING.}\nC:{STRING.acc}\n"
            "##case dat\nB:{STRING1.dat} y\nC.dat:{STRING.dat}\nD.nom:{STRING.}{NUM}\n",
         yy="C:{STRING.}\n##case \"\"\nA:{STRING.} {STRING.}\nB:{STRING1.}\n",
         zz="##case " + " ".join("c%d" % i for i in range(47)) + "\nC:{STRING.c3}\nA:{STRING.}\n")
    case("case_names_full",
         "##case nom\nA:{STRING.}\nB:{STRING.nom}\n",
         xx="##case " + " ".join("c%d" % i for i in range(49)) + "\nB:{STRING.c48}\n")
    case("case_name_errors",
         "##case nom\nA:{STRING.nom x}\nB:{STRING.}\n",
         xx="A:{STRING.acc}\n", yy="A.acc:{STRING}\n", zz="A.nom:{STRING.nom}\nA:{NUM.nom}\n")
    case("case_missing_brace",
         "##case nom\nA:x {STRING.\nB:{STRING.nom\nC:{STRING}\n",
         xx="##case " + " ".join("c%d" % i for i in range(49)) + "\nA:a\nC:{STRING}\n")
    # Template check warnings, rejected lines and corrections.
    case("template_checks",
         "A:{BLUE}a{RED}\nB:{BLUE}{BLUE}\nC:{SETX 10}\nD:{STRING} {COMMA}\nE:{NUM}\n"
         "F:{SKIP} {NUM}\nG:{STRING3}\nH:{P a b}{}{NBSP}\nI:{STRING2} {NUM}\n",
         xx="A:{RED}b{BLUE}\nB:{BLUE}\nC:{SETX 12}\nC:{SETX 10}\nD:{COMMA} {STRING}\n"
            "D:{1:COMMA} {0:STRING}\nE:none\nF:{1:NUM}\nG:{STRING5}\nH:h\nI:{1:NUM} {0:STRING}\n"
            "A:again\nE:{NUM}{FOO}\nE.x:{NUM}\n")
    # Translation texts with scanner errors, in main and case lines.
    case("translation_errors",
         "##case nom\nA:{NUM} {STRING}\nB:b\nC:{COMMA}\n",
         xx="A:{NUM}{FOO}{STRING}\nB.nom:{BLUE\nC:{COMMA} {P x\nB:{1:FOO}\n",
         yy="A:{NUM} {STRING.bad}\n", zz="C:{COMMA}{3}\n")
    # Plural and gender choices, strict and fitted.
    case("choices",
         "##plural 0\n##gender m f\nA:{NUM} {P item items}\nB:{NUM}{P a}\nC:{G=f}x\n"
         "D:{G le la} {STRING}\nE:{NUM}{NUM}{P 0 a b}{P -2 a b}{P +0 a b}\n",
         xx="##plural 1\n##gender m f n\nA:{NUM} {P Ding}\nC:{G=n}y\n",
         yy="##plural 8\nD:{G a b} {STRING}\n",
         zz="##plural 3\nE:{NUM}{NUM}{P 1 a b c}\n")
    case("choice_fatals_master", "##gender m\nA:{NUM}{P}\nB:{G=x}\n", xx="A:{NUM}{P a b}\n")
    for i, text in enumerate(["{P item items}", "{G a b}{STRING}", "{G=z}", "{NUM}{P 40 a b}"]):
        case("choice_fatal_%d" % i, "##gender m f\nA:{BLUE x}\nB:" + text + "\n",
             xx="##gender m\nA:{BLUE}\nB:" + text + "\n")
    # Encoder fatals and warnings: argument positions, SETX, SETXY, the put buffer.
    case("encoder",
         "##case nom\nA:{NUM} {STRING}\nA.nom:{1:STRING} {0:NUM} {NUM}{NUM}\nB:{SETX 0x10}{SETXY 5 7}\n"
         "C:{CURRCOMPACT x}{REV y}\nD:{STRING2}{2:NUM}\n",
         xx="A:{1:STRING.nom} {0:NUM}\nB:{SETXY 5  7}{SETX 0x10}\nD:{STRING}{2:NUM}\n")
    for i, text in enumerate(["{SETX 10 }", "{SETXY 5}", "{SETXY 5 7 }", "x" * 4097,
                              "{NUM}{P " + "a " * 120 + "}" + "y" * 4000]):
        case("encoder_fatal_%d" % i, "A:{RED z}\nB:" + text + "\nC:c\n", xx="A:{RED}\nC:{BLUE}\n")
    case("case_text_positions",
         "##case nom\nA:{NUM}\nA.nom:{NUM}{NUM}\n", xx="A.nom:{NUM}\n")
    case("case_text_position_32",
         "##case nom\nA:" + "{NUM}" * 32 + "\nA.nom:" + "{NUM}" * 33 + "\n")
    # 255 case variants are the most a record counts; 256 is fatal.
    case("variants_255",
         "##case nom\nA:base {NUM}\n" + "".join("A.nom:v%d {NUM}\n" % i for i in range(255)),
         xx="".join("A.nom:w%d {NUM}\n" % i for i in range(255)))
    case("variants_256",
         "##case nom\nA:base\n" + "".join("A.nom:v%d\n" % i for i in range(256)),
         xx="A:b\n")
    # Untranslated strings, NAME::, and lines the master lacks.
    case("untranslated",
         "##plural 0\nA:{NUM} {P a b}\nB:{BLUE}b\nC:c\nC.x:cx\n",
         xx="##plural 2\nB::\nC.x:{BLUE}\nQ:unknown\n", yy="A::\nB:{BLUE}bb\nB::\n")
    # Odd but accepted syntax, each next to a refused command of another text.
    case("syntax",
         "A:{} { }{{}{P a {b} c}\nB:{0x1F:STRING}\nC:{010:NUM}\nD:{G=abc}\nE:{BLUE\tx}\n"
         "F:{SETX  10}\nG:a}b\x80\xff{NBSP}\nH:{1:}\n",
         xx="A:{P x {y} z}{}\nG:{CENT}\nF:{SETX  10}\n")
    return cases


def stress_cases(work):
    out = os.path.join(work, "stress-src")
    subprocess.run([sys.executable, os.path.join(REPO, "stress", "make_inputs.py"), out], check=True)
    cases = {}
    for kind in sorted(os.listdir(out)):
        cases["stress_" + kind] = os.path.join(out, kind)
    return cases


def bench_cases(work, strings):
    cases = {}
    generate = os.path.join(REPO, "bench", "generate.py")
    for name, extra in [("bench_%d" % strings, []), ("bench_%d_t5" % strings, ["--translations", "5"])]:
        out = os.path.join(work, name + "-src")
        subprocess.run([sys.executable, generate, "--strings", str(strings), "--seed", "1", "--out",
                        out] + extra, check=True)
        cases[name] = out
    return cases


def write_case(root, files):
    os.makedirs(os.path.join(root, "lang"), exist_ok=True)
    os.makedirs(os.path.join(root, "table"), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)


def snapshot(root):
    files = {}
    for base, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def run_one(binary, source, commands, scratch):
    if os.path.exists(scratch):
        shutil.rmtree(scratch)
    shutil.copytree(source, scratch, symlinks=True)
    statuses, out, err = [], b"", b""
    for args in commands:
        done = subprocess.run([binary] + args, cwd=scratch, capture_output=True, timeout=600)
        statuses.append(done.returncode)
        out += done.stdout
        err += done.stderr
    return statuses, out, err, snapshot(scratch)


def pack_of(translation):
    return translation[:-4] + ".lng" if translation.endswith(".txt") else translation + ".lng"


def expand(command, translation):
    return [a.replace("{T}", translation).replace("{P}", pack_of(translation)) for a in command]


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare(label, before, after):
    problems = []
    names = ["exit status", "stdout", "stderr"]
    for name, x, y in zip(names, before[:3], after[:3]):
        if x != y:
            if isinstance(x, bytes):
                at = first_difference(x, y)
                problems.append("%s differs at byte %d: %r / %r" % (name, at, x[max(0, at - 60):at + 60],
                                                                     y[max(0, at - 60):at + 60]))
            else:
                problems.append("%s %r / %r" % (name, x, y))
    files_before, files_after = before[3], after[3]
    for path in sorted(set(files_before) | set(files_after)):
        if path not in files_after or path not in files_before:
            problems.append("%s only written by %s" % (path, "before" if path in files_before else "after"))
        elif files_before[path] != files_after[path]:
            problems.append("%s differs at byte %d" % (path, first_difference(files_before[path],
                                                                                files_after[path])))
    for p in problems:
        print("DIFFERENT %s: %s" % (label, p))
    return not problems


def translations_of(source):
    lang = os.path.join(source, "lang")
    return sorted("lang/" + n for n in os.listdir(lang)
                  if n.endswith(".txt") and n != "english.txt")


# Every message of the passes that read texts; the summary names those no run printed, so a
# case that stops hitting one shows.
MESSAGES = [
    "missing arg #", "Undefined command", "can't have a case", "Invalid case-name",
    "Missing } from command", "param command too long", "Non consumer param can't have a paramindex",
    "invalid param idx", "duplicate param idx", "too many commands in string",
    "template string and language string have a different # of commands",
    "exists in template file but not in language file", "doesn't match with template command",
    "Put buffer too small", "No argument exists at position", "invalid argidx",
    "Ignoring trailing letters in command", "SetX param invalid", "SetXY param invalid",
    "No plural words", "Invalid number of plural forms", "Tweaking english string",
    "G argument", "Bad # of arguments for gender command", "is untranslated",
    "too many case variants", "does not exist in master file", "is used multiple times",
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--strings", type=int, default=60000)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--only", help="run only the cases whose name contains this")
    options = parser.parse_args()
    binaries = [os.path.abspath(options.before), os.path.abspath(options.after)]
    work = options.work or tempfile.mkdtemp(prefix="lexicomp-equivalence.")
    os.makedirs(work, exist_ok=True)
    try:
        sources = {}
        examples = os.path.join(work, "examples-src")
        shutil.rmtree(examples, ignore_errors=True)
        shutil.copytree(os.path.join(REPO, "examples"), examples,
                        ignore=shutil.ignore_patterns("cmake-game"))
        sources["examples"] = examples
        for name, files in hostile_cases().items():
            root = os.path.join(work, "hostile-src", name)
            shutil.rmtree(root, ignore_errors=True)
            write_case(root, files)
            sources[name] = root
        if not options.only or "stress" in options.only:
            sources.update(stress_cases(work))
        if not options.only or "bench" in options.only:
            sources.update(bench_cases(work, options.strings))

        runs = differences = 0
        seen = set()
        for name, source in sources.items():
            if options.only and options.only not in name:
                continue
            translations = translations_of(source)
            commands = []
            for run in MASTER_RUNS if not translations else TRANSLATION_RUNS:
                sequence = list(run) if isinstance(run, tuple) else [run]
                if any("{T}" in a or "{P}" in a for c in sequence for a in c):
                    commands += [[expand(c, t) for c in sequence] for t in translations]
                else:
                    commands.append(sequence)
            for sequence in commands:
                label = "%s: %s" % (name, " && ".join("lexicomp " + " ".join(c) for c in sequence))
                results = [run_one(b, source, sequence, os.path.join(work, "run-%d" % i))
                           for i, b in enumerate(binaries)]
                runs += 1
                seen.update(m for m in MESSAGES if m.encode() in results[0][2])
                if not compare(label, *results):
                    differences += 1
        print("%d command lines on %d input directories: %d with differences" %
              (runs, len([s for s in sources if not options.only or options.only in s]), differences))
        unseen = [m for m in MESSAGES if m not in seen]
        print("messages printed: %d of %d%s" % (len(seen), len(MESSAGES),
                                                "; never: " + ", ".join(unseen) if unseen else ""))
        return 1 if differences else 0
    finally:
        if not options.keep and not options.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
