#!/usr/bin/python3
"""The open and save path on a large cursor (10000 distinct 64 x 64 32-bit steps, about 170 MB):
`convert` .ani -> .ani against a plain read and write of the same bytes, and `info` against a
plain read. Peak memory is shown beside the file's size.

usage: bench/speed/open_save.py [RUNS] [STEPS]   (QUILLABY_BUILD chooses the build folder;
QUILLABY_BASELINE names an older quillaby-cli to time beside it)
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

import measure

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
steps = sys.argv[2] if len(sys.argv) > 2 else "10000"
cli = measure.cli()
here = Path(__file__).resolve().parent

# The peers: what any program must do at least, the bytes read once and written once.
COPY = """import os, sys
data = open(sys.argv[1], 'rb').read()
with open(sys.argv[2] + '.tmp', 'wb') as f:
    f.write(data)
os.replace(sys.argv[2] + '.tmp', sys.argv[2])
"""
READ = "import sys; open(sys.argv[1], 'rb').read()"
OURS = "quillaby-cli convert big.ani out.ani"
INFO = "quillaby-cli info big.ani"

with tempfile.TemporaryDirectory(prefix="quillaby-speed-") as work:
    big = os.path.join(work, "big.ani")
    subprocess.run(["/usr/bin/python3", str(here / "make_big_ani.py"), big, steps], check=True)
    size_mb = os.path.getsize(big) / 2**20
    out = {name: os.path.join(work, name + ".ani") for name in ("ours", "copy", "base")}
    writes = {
        "plain read + write (python)": ["/usr/bin/python3", "-c", COPY, big, out["copy"]],
        OURS: [cli, "convert", "--quiet", big, out["ours"]],
    }
    baseline = os.environ.get("QUILLABY_BASELINE")
    if baseline:
        writes["baseline convert"] = [baseline, "convert", "--quiet", big, out["base"]]
    reads = {"plain read (python)": ["/usr/bin/python3", "-c", READ, big], INFO: [cli, "info", big]}
    remove = {name: (lambda path=path: os.path.exists(path) and os.remove(path))
              for name, path in [(OURS, out["ours"]), ("baseline convert", out["base"])]}
    print(f"open and save, {steps} steps, {size_mb:.1f} MiB, best of {runs}:")
    best_writes = measure.compare(writes, runs, remove)
    best_reads = measure.compare(reads, runs)
    measure.report(best_writes, "plain read + write (python)", [(OURS, 2.0)])
    measure.report(best_reads, "plain read (python)", [(INFO, 1.2)])
    for name, figures in [(OURS, best_writes[OURS]), (INFO, best_reads[INFO])]:
        peak_mb = figures[2] / 1024
        print(f"  {name}: peak {peak_mb:.1f} MiB = {peak_mb / size_mb:.2f} x the file")
