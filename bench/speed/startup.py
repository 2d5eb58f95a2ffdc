#!/usr/bin/python3
"""Start-up of quillaby-cli against `true`: `--help` and `info` of a one-step cursor.

usage: bench/speed/startup.py [RUNS]   (QUILLABY_BUILD chooses the build folder; QUILLABY_BASELINE
names an older quillaby-cli to time beside it)
"""
import os
import sys

import measure

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 100
cli = measure.cli()
one_step = measure.ROOT.parent / "shared" / "corpus" / "ani" / "inverted-Busy.ani"
commands = {"true": ["true"], "quillaby-cli --help": [cli, "--help"]}
if one_step.exists():
    commands["quillaby-cli info (1 step)"] = [cli, "info", str(one_step)]
baseline = os.environ.get("QUILLABY_BASELINE")
if baseline:
    commands["baseline --help"] = [baseline, "--help"]
print(f"start-up, best of {runs}:")
best = measure.compare(commands, runs)
measure.report(best, "true", [(name, 4.0) for name in commands if name.startswith("quillaby")])
for name, (_, _, peak) in best.items():
    if name.startswith("quillaby"):
        print(f"  target {name} peak < 8 MB: {peak / 1024:.1f} MB {'ok' if peak < 8192 else 'OVER'}")
