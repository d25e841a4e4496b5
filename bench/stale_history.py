#!/usr/bin/env python3
"""Times `lexicomp --all --stale --check` against git doing the same history reads alone.

Makes a repository (with bench/generate.py's inputs: N strings, K translations) whose history
has C commits after the first: each changes one file, the master or a translation in turn,
rewriting a random tenth of a percent of its texts, so that over the history about 1% of the
master texts and of each translation's lines change. Author and committer dates are fixed, so
the repository is the same for the same arguments. Then, interleaved, R times each:
  lexicomp_all     lexicomp --all --stale --check
  git_all          the same blames, --jobs at once (xargs -P), and the master of every commit
                   through one git cat-file --batch
  lexicomp_one     lexicomp --stale --check on the largest translation
  git_one          its blame alone
and prints the median of each with the ratios. Standard library only; needs git.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EPOCH = 1767225600  # 2026-01-01T00:00:00Z: the first commit; each next one an hour later


def git_env(home):
    env = dict(os.environ)
    env.update({"HOME": home, "GIT_CONFIG_NOSYSTEM": "1", "LC_ALL": "C"})
    return env


def changed_text(rng, line):
    """The line with its text changed: a word in front, so commands stay as they were."""
    name, sep, text = line.partition(b":")
    if not sep or line.startswith(b"#"):
        return line
    return name + b":" + b"Revised" + str(rng.randrange(1 << 30)).encode() + b" " + text


def make_repository(args, work):
    base = os.path.join(work, "inputs")
    subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--strings",
                    str(args.strings), "--translations", str(args.translations), "--seed",
                    str(args.seed), "--out", base], check=True, stdout=subprocess.DEVNULL)
    repo = os.path.join(work, "repo")
    os.makedirs(os.path.join(repo, "table"))
    env = git_env(work)
    subprocess.run(["git", "init", "-q", "-b", "main", repo], check=True, env=env)
    names = ["english.txt"] + sorted(n for n in os.listdir(os.path.join(base, "lang"))
                                     if n != "english.txt")
    files = {}
    for name in names:
        with open(os.path.join(base, "lang", name), "rb") as f:
            files[name] = f.read().split(b"\n")
    rng = random.Random(args.seed)
    # One fast-import stream: the first commit holds every file, each later one a changed file.
    stream = bytearray()

    def commit(number, changed):
        stamp = EPOCH + 3600 * number
        message = b"change %d\n" % number
        stream.extend(b"commit refs/heads/main\n")
        stream.extend(b"committer Bench <bench@example.org> %d +0000\n" % stamp)
        # A later commit of the same branch in one stream follows the one before.
        stream.extend(b"data %d\n%s" % (len(message), message))
        for name in changed:
            data = b"\n".join(files[name])
            stream.extend(b"M 100644 inline lang/%s\ndata %d\n" % (name.encode(), len(data)))
            stream.extend(data)
            stream.extend(b"\n")

    commit(0, names)
    for number in range(1, args.commits + 1):
        name = names[(number - 1) % len(names)]
        lines = files[name]
        for i in rng.sample(range(len(lines)), max(1, len(lines) // 1000)):
            lines[i] = changed_text(rng, lines[i])
        commit(number, [name])
    subprocess.run(["git", "fast-import", "--quiet"], input=bytes(stream), cwd=repo, check=True,
                   env=env)
    # fast-import's own pack makes every blame and cat-file many times slower than the packs
    # of a real repository.
    subprocess.run(["git", "repack", "-q", "-a", "-d", "-f"], cwd=repo, check=True, env=env)
    subprocess.run(["git", "checkout", "-q", "main"], cwd=repo, check=True, env=env)
    return repo, names


def timed(command, cwd, env, shell=False):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, env=env, shell=shell, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode not in (0, 1):
        sys.exit("failed (%d): %s" % (result.returncode, command))
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--lexicomp", default=os.path.join(HERE, "..", "build-bench", "lexicomp"))
    parser.add_argument("--strings", type=int, default=60000)
    parser.add_argument("--translations", type=int, default=20)
    parser.add_argument("--commits", type=int, default=200)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--work", help="where the repository goes (default: a temporary one); "
                        "a repository made there before with the same arguments is used again")
    args = parser.parse_args()
    lexicomp = os.path.abspath(args.lexicomp)

    work = args.work or os.path.join("/tmp", "lexicomp-stale-bench-%d" % os.getpid())
    made = os.path.join(work, "made-with")
    arguments = "%d %d %d %d\n" % (args.strings, args.translations, args.commits, args.seed)
    reuse = args.work and os.path.exists(made) and open(made).read() == arguments
    if not reuse:
        if os.path.exists(work):
            shutil.rmtree(work)
        os.makedirs(work)
    try:
        started = time.perf_counter()
        if reuse:
            repo = os.path.join(work, "repo")
            names = ["english.txt"] + sorted(n for n in os.listdir(os.path.join(repo, "lang"))
                                             if n.endswith(".txt") and n != "english.txt")
        else:
            repo, names = make_repository(args, work)
            with open(made, "w") as f:
                f.write(arguments)
        print("repository: %d strings, %d translations, %d commits, %s" %
              (args.strings, args.translations, args.commits + 1,
               "made before" if reuse else "made in %.1f s" % (time.perf_counter() - started)))
        env = git_env(work)
        translations = ["lang/" + n for n in names[1:]]
        largest = max(translations, key=lambda p: os.path.getsize(os.path.join(repo, p)))
        blames = "printf '%s\\n' " + " ".join(translations) + \
            " | xargs -P %d -I{} git blame --porcelain -- {}" % args.jobs
        masters = "git rev-list main | sed 's|$|:lang/english.txt|' | git cat-file --batch"
        subjects = {
            "lexicomp_all": ([lexicomp, "--all", "--stale", "--check", "--jobs=%d" % args.jobs],
                             False),
            "git_all": ("(%s) & (%s); wait" % (blames, masters), True),
            "lexicomp_one": ([lexicomp, "--stale", "--check", largest], False),
            "git_one": (["git", "blame", "--porcelain", "--", largest], False),
        }
        times = {name: [] for name in subjects}
        for _ in range(args.runs):
            for name, (command, shell) in subjects.items():
                times[name].append(timed(command, repo, env, shell))
        median = {name: statistics.median(t) for name, t in times.items()}
        print("%-14s %10s %10s" % ("subject", "median s", "min s"))
        for name in subjects:
            print("%-14s %10.3f %10.3f" % (name, median[name], min(times[name])))
        print("lexicomp_all / git_all: %.2f (target 1.5)" %
              (median["lexicomp_all"] / median["git_all"]))
        print("lexicomp_one / git_one: %.2f (target 1.5)" %
              (median["lexicomp_one"] / median["git_one"]))
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
