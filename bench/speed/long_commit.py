#!/usr/bin/python3
"""A commit on a long document over one large picture: `edit --swap 0,1` on STEPS steps that all
show one 256 x 256 32-bit frame, against the same edit on 2 such steps. A commit should cost the
picture once, so the two should be close.

usage: bench/speed/long_commit.py [RUNS] [STEPS]   (QUILLABY_BUILD chooses the build folder;
QUILLABY_BASELINE names an older quillaby-cli to time beside it)
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

import measure

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
steps = sys.argv[2] if len(sys.argv) > 2 else "100000"
cli = measure.cli()
here = Path(__file__).resolve().parent

with tempfile.TemporaryDirectory(prefix="quillaby-commit-") as work:
    long_ani = os.path.join(work, "long.ani")
    short_ani = os.path.join(work, "short.ani")
    for path, count in [(long_ani, steps), (short_ani, "2")]:
        subprocess.run(["/usr/bin/python3", str(here / "make_long_ani.py"), path, count],
                       check=True)
    out = os.path.join(work, "out.ani")
    ours = f"edit --swap 0,1, {steps} steps"
    commands = {
        "edit --swap 0,1, 2 steps": [cli, "edit", "--quiet", short_ani, out, "--swap", "0,1"],
        ours: [cli, "edit", "--quiet", long_ani, out, "--swap", "0,1"],
    }
    baseline = os.environ.get("QUILLABY_BASELINE")
    if baseline:
        commands["baseline " + ours] = [baseline, "edit", "--quiet", long_ani, out, "--swap",
                                        "0,1"]
    print(f"one commit and save over one 256 x 256 frame, best of {runs}:")
    best = measure.compare(commands, runs)
    measure.report(best, "edit --swap 0,1, 2 steps")
