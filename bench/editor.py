#!/usr/bin/env python3
"""Times lexicomp where translators type: the language server and --watch.

On bench/generate.py's inputs (N strings, seed 1), interleaved, R times each:
  lsp_change     a one-character change to the open translation (didChange, incremental),
                 until the server publishes that version's diagnostics
  check_run      lexicomp --check --keep-going on the same translation: the run it stands for
  watch_rerun    a change written to the translation under lexicomp --watch --stats, until the
                 next run's record line
  run            lexicomp --stats on the translation: what that rerun does
then the server's resident memory with K translations open (VmRSS; its peak VmHWM is shown
too) against the peak of one check run (/usr/bin/time's or getrusage's maximum resident set). Prints the
medians and how they stand against the targets: diagnostics within 100 ms, memory within 3
times one run's, the rerun within one run plus the 100 ms debounce. Standard library only.
"""

import argparse
import json
import os
import resource
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEBOUNCE_S = 0.1


class Server:
    """lexicomp --lsp with a pipe on each side."""

    def __init__(self, lexicomp, root):
        self.proc = subprocess.Popen([lexicomp, "--lsp"], cwd=root, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        self.buffer = b""
        self.root = root

    def send(self, message):
        body = json.dumps(message).encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def receive(self, timeout=60):
        end = time.monotonic() + timeout
        while True:
            head, sep, rest = self.buffer.partition(b"\r\n\r\n")
            if sep:
                length = int(head.split(b":")[1])
                if len(rest) >= length:
                    self.buffer = rest[length:]
                    return json.loads(rest[:length])
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise RuntimeError("the server said nothing")
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                raise RuntimeError("the server ended")
            self.buffer += chunk

    def wait_for(self, accept):
        while True:
            message = self.receive()
            if accept(message):
                return message

    def initialize(self):
        self.send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                   "params": {"rootUri": "file://" + self.root, "capabilities": {}}})
        self.wait_for(lambda m: m.get("id") == 1)
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def open(self, relative):
        uri = "file://" + os.path.join(self.root, relative)
        with open(os.path.join(self.root, relative), encoding="latin-1") as f:
            text = f.read()
        self.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                   "params": {"textDocument": {"uri": uri, "languageId": "lexicomp",
                                               "version": 1, "text": text}}})
        self.published(uri, 1)
        return uri

    def published(self, uri, version):
        return self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                             and m["params"]["uri"] == uri
                             and m["params"]["version"] == version)

    def memory_kib(self, field):
        """VmRSS (resident now) or VmHWM (its peak so far)."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def close(self):
        self.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
        self.wait_for(lambda m: m.get("id") == 2)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.proc.wait(timeout=30)


def timed(command, cwd):
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def peak_of_run(command, cwd):
    """The maximum resident set of one run, in KiB."""
    if os.access("/usr/bin/time", os.X_OK):
        result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in result.stderr.splitlines():
            if "Maximum resident set size" in line:
                return int(line.split(":")[1])
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return max(before, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)


def median_ms(values):
    return statistics.median(values) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lexicomp", required=True)
    parser.add_argument("--strings", type=int, default=60000)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--open", type=int, default=5, help="translations open at once")
    parser.add_argument("--work")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="lexicomp-editor.")
    try:
        one = os.path.join(work, "one")
        many = os.path.join(work, "many")
        for out, extra in ((one, []), (many, ["--translations", str(args.open)])):
            if not os.path.isdir(os.path.join(out, "lang")):
                subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--strings",
                                str(args.strings), "--seed", "1", "--out", out] + extra, check=True)
            os.makedirs(os.path.join(out, "table"), exist_ok=True)
        lexicomp = os.path.abspath(args.lexicomp)
        subprocess.run([lexicomp], cwd=one, check=True, stderr=subprocess.DEVNULL)
        translation = "lang/translation.txt"
        path = os.path.join(one, translation)
        with open(path, "rb") as f:
            original = f.read()

        server = Server(lexicomp, one)
        server.initialize()
        uri = server.open(translation)
        watch = subprocess.Popen([lexicomp, "--watch", "--stats", translation], cwd=one,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        watch_out = b""

        def next_record(timeout=60):
            """The translation's record line of the next run (the master's comes first)."""
            nonlocal watch_out
            end = time.monotonic() + timeout
            while True:
                while b"\n" in watch_out:
                    line, _, watch_out = watch_out.partition(b"\n")
                    if line.startswith(translation.encode() + b":"):
                        return line
                left = end - time.monotonic()
                if left <= 0 or not select.select([watch.stdout], [], [], left)[0]:
                    raise RuntimeError("--watch printed no record")
                watch_out += os.read(watch.stdout.fileno(), 65536)

        next_record()
        times = {"lsp_change": [], "check_run": [], "watch_rerun": [], "run": []}
        version = 1
        for k in range(args.runs):
            # One character typed, then taken back on the next round: the text stays the size.
            version += 1
            change = {"range": {"start": {"line": 0, "character": 0},
                                "end": {"line": 0, "character": 0 if k % 2 == 0 else 1}},
                      "text": "#" if k % 2 == 0 else ""}
            start = time.monotonic()
            server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                         "params": {"textDocument": {"uri": uri, "version": version},
                                    "contentChanges": [change]}})
            server.published(uri, version)
            times["lsp_change"].append(time.monotonic() - start)
            times["check_run"].append(timed([lexicomp, "--check", "--keep-going", translation], one))
            start = time.monotonic()
            with open(path, "wb") as f:
                f.write(original + (b"# edit %d\n" % k))
            next_record()
            times["watch_rerun"].append(time.monotonic() - start)
            times["run"].append(timed([lexicomp, "--stats", translation], one))
        watch.terminate()
        watch.wait(timeout=30)
        server.close()
        with open(path, "wb") as f:
            f.write(original)

        many_server = Server(lexicomp, many)
        many_server.initialize()
        names = sorted(n for n in os.listdir(os.path.join(many, "lang")) if n.startswith("l"))
        for name in names[: args.open]:
            many_server.open("lang/" + name)
        server_kib = many_server.memory_kib("VmRSS")
        server_peak_kib = many_server.memory_kib("VmHWM")
        many_server.close()
        run_kib = peak_of_run([lexicomp, "--check", "--keep-going", "lang/" + names[0]], many)

        print("%d strings, %d runs, median (min) in ms" % (args.strings, args.runs))
        for subject, values in times.items():
            print("  %-12s %8.1f  (%.1f)" % (subject, median_ms(values), min(values) * 1000))
        print("memory: the server with %d translations open %d MiB resident (its peak %d MiB, "
              "%.2fx), one check run's peak %d MiB"
              % (len(names[: args.open]), server_kib // 1024, server_peak_kib // 1024,
                 server_peak_kib / max(run_kib, 1), run_kib // 1024))
        lsp = median_ms(times["lsp_change"])
        rerun = median_ms(times["watch_rerun"])
        bound = median_ms(times["run"]) + DEBOUNCE_S * 1000
        targets = [
            ("diagnostics after a change within 100 ms", lsp <= 100, "%.1f ms" % lsp),
            ("server resident memory within 3x one run's", server_kib <= 3 * run_kib,
             "%.2fx" % (server_kib / max(run_kib, 1))),
            ("--watch rerun within one run plus the debounce", rerun <= bound,
             "%.1f ms against %.1f ms" % (rerun, bound)),
        ]
        for what, met, figure in targets:
            print("  %-48s %-28s %s" % (what, figure, "met" if met else "not met"))
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
