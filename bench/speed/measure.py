"""Side-by-side timing for the speed scripts: best-of-N wall time and peak memory of commands.

Each run is spawned directly (no shell) and reaped with wait4, so the peak resident size is the
child's own. Runs of the compared commands alternate, so both see the same machine load.
"""
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def build_dir():
    return Path(os.environ.get("QUILLABY_BUILD", ROOT / "build"))


def cli():
    path = build_dir() / "src" / "cli" / "quillaby-cli"
    if not path.exists():
        sys.exit(f"quillaby-cli not found at {path} (build it first)")
    return str(path)


def run_once(argv, before=None):
    """Seconds of one run; `before` runs first, untimed (e.g. to remove an output)."""
    if before:
        before()
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                            (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(argv))
    return elapsed


def peak_kb(argv, before=None):
    """Peak resident kilobytes of one run, as GNU time sees it (a spawned child would inherit
    this Python process's peak)."""
    if before:
        before()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def compare(commands, runs, before=None):
    """{name: (best seconds, peak KB)} over `runs` alternating rounds."""
    before = before or {}
    best = {name: float("inf") for name in commands}
    for _ in range(runs):
        for name, argv in commands.items():
            best[name] = min(best[name], run_once(argv, before.get(name)))
    return {name: (best[name], peak_kb(argv, before.get(name)))
            for name, argv in commands.items()}


def report(best, reference, targets=()):
    ref = best[reference][0]
    for name, (seconds, peak) in best.items():
        print(f"  {name:<42} {seconds * 1000:9.2f} ms  {peak / 1024:7.1f} MB peak"
              f"   ratio {seconds / ref:6.2f}")
    for name, limit in targets:
        ratio = best[name][0] / ref
        verdict = "ok" if ratio <= limit else "OVER"
        print(f"  target {name} / {reference} <= {limit}: {ratio:.2f} {verdict}")


def install_bench_deps():
    subprocess.run([str(ROOT / "scripts" / "install-bench-deps.sh")], check=True)
