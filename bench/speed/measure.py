"""Side-by-side timing for the speed scripts: best-of-N wall and CPU time, and peak memory.

Runs of the compared commands alternate, so all of them see the same machine load. Each run is
spawned directly (no shell) and reaped with wait4 for its CPU time; the peak resident size comes
from GNU time, since a child spawned from here would inherit this Python process's peak.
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
    """Wall and CPU (user + system) seconds of one run; `before` runs first, untimed."""
    if before:
        before()
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                            (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(argv))
    return elapsed, usage.ru_utime + usage.ru_stime


def peak_kb(argv, before=None):
    """Peak resident kilobytes of one run, as GNU time reports it."""
    if before:
        before()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def compare(commands, runs, before=None):
    """{name: (best wall seconds, best CPU seconds, peak KB)} over `runs` alternating rounds."""
    before = before or {}
    wall = {name: float("inf") for name in commands}
    cpu = dict(wall)
    for _ in range(runs):
        for name, argv in commands.items():
            w, c = run_once(argv, before.get(name))
            wall[name], cpu[name] = min(wall[name], w), min(cpu[name], c)
    return {name: (wall[name], cpu[name], peak_kb(argv, before.get(name)))
            for name, argv in commands.items()}


def report(best, reference, targets=()):
    """Prints each command's figures and its ratios to `reference`, by wall time and by CPU time
    (the CPU ratio is the steadier one on a shared machine)."""
    ref_wall, ref_cpu = best[reference][0], best[reference][1]
    for name, (wall, cpu, peak) in best.items():
        print(f"  {name:<44} wall {wall * 1000:9.1f} ms  cpu {cpu * 1000:9.1f} ms"
              f"  {peak / 1024:7.1f} MB peak   ratio wall {wall / ref_wall:6.2f}"
              f"  cpu {cpu / max(ref_cpu, 1e-9):6.2f}")
    for name, limit in targets:
        ratio = best[name][0] / ref_wall
        verdict = "ok" if ratio <= limit else "OVER"
        print(f"  target {name} / {reference} <= {limit} (wall): {ratio:.2f} {verdict}")
