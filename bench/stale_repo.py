#!/usr/bin/env python3
"""A git history for timing --stale: bench/generate.py's master and K translations, then C
commits that each change a random 1% of the master texts and of each translation's lines, with
fixed author dates (a day apart from 2025-01-01), written through git fast-import and then
repacked (fast-import's own pack makes every cat-file and blame many times slower than a real
repository's).

  bench/stale_repo.py --strings 6000 --translations 20 --commits 200 --out DIR
"""
import argparse, os, random, subprocess, sys

p = argparse.ArgumentParser()
p.add_argument("--strings", type=int, default=60000)
p.add_argument("--translations", type=int, default=20)
p.add_argument("--commits", type=int, default=200)
p.add_argument("--seed", type=int, default=1)
p.add_argument("--out", required=True)
a = p.parse_args()
here = os.path.dirname(os.path.abspath(__file__))
subprocess.run([sys.executable, os.path.join(here, "generate.py"), "--strings", str(a.strings),
                "--translations", str(a.translations), "--out", a.out], check=True)
lang = os.path.join(a.out, "lang")
names = sorted(n for n in os.listdir(lang) if n.endswith(".txt"))
files = {n: open(os.path.join(lang, n), "rb").read().split(b"\n") for n in names}
rng = random.Random(a.seed)
env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL="/dev/null")
subprocess.run(["git", "init", "-q", "-b", "main", a.out], check=True, env=env)
fi = subprocess.Popen(["git", "-C", a.out, "fast-import", "--quiet"], stdin=subprocess.PIPE, env=env)
out = fi.stdin
date = 1735689600  # 2025-01-01
def commit(k, changed):
    global date
    out.write(b"commit refs/heads/main\n")
    stamp = b"%d +0000" % date
    out.write(b"author Bench <bench@example.org> " + stamp + b"\n")
    out.write(b"committer Bench <bench@example.org> " + stamp + b"\n")
    msg = b"step %d" % k
    out.write(b"data %d\n%s\n" % (len(msg), msg))
    for n in changed:
        body = b"\n".join(files[n])
        out.write(b"M 100644 inline lang/%s\ndata %d\n" % (n.encode(), len(body)))
        out.write(body + b"\n")
    date += 86400
commit(0, names)
# Definitions only: "NAME:text" lines, not pragmas or comments.
defs = {n: [i for i, l in enumerate(lines) if l and not l.startswith(b"#") and b":" in l]
        for n, lines in files.items()}
for k in range(1, a.commits + 1):
    for n, lines in files.items():
        for i in rng.sample(defs[n], max(1, len(defs[n]) // 100)):
            lines[i] = lines[i] + b" v%d" % k
    commit(k, names)
out.close()
if fi.wait() != 0: sys.exit("fast-import failed")
subprocess.run(["git", "-C", a.out, "repack", "-q", "-a", "-d", "-f"], check=True, env=env)
subprocess.run(["git", "-C", a.out, "checkout", "-q", "-f", "main"], check=True, env=env)
os.makedirs(os.path.join(a.out, "table"), exist_ok=True)
