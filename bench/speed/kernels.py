#!/usr/bin/python3
"""The imaging kernels against ImageMagick on the same 200 frames of 128 x 128 32-bit pixels:
`depth --bits 8` against `+dither -colors 256` and `resize --size 48x48 --method fit` against
`-resize 48x48!`. Every run writes into a fresh, empty output folder.

usage: bench/speed/kernels.py [RUNS]   (QUILLABY_BUILD chooses the build folder; QUILLABY_BASELINE
names an older quillaby-cli to time beside it)
"""
import os
import shutil
import subprocess
import sys
import tempfile

import measure

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
cli = measure.cli()
convert = "/usr/bin/convert"  # the real ImageMagick, by its full path
if not os.path.exists(convert):
    sys.exit("ImageMagick is missing: run scripts/install-bench-deps.sh")
maker = measure.ROOT / "bench" / "imaging" / "make_test_cursor.py"

with tempfile.TemporaryDirectory(prefix="quillaby-kernels-") as work:
    ani, frames = os.path.join(work, "test.ani"), os.path.join(work, "frames")
    subprocess.run(["/usr/bin/python3", str(maker), ani, frames, "200", "128"], check=True,
                   stdout=subprocess.DEVNULL)
    pngs = sorted(os.path.join(frames, name) for name in os.listdir(frames))

    def out(name):
        return os.path.join(work, "out-" + name)

    def fresh(name):
        def make():
            shutil.rmtree(out(name), ignore_errors=True)
            os.mkdir(out(name))
        return make

    baseline = os.environ.get("QUILLABY_BASELINE")
    for title, ours, theirs in [
        ("depth --bits 8", ["depth", ani, None, "--bits", "8"], ["+dither", "-colors", "256"]),
        ("resize 48x48 fit", ["resize", ani, None, "--size", "48x48", "--method", "fit"],
         ["-resize", "48x48!"]),
    ]:
        def ours_with(program, name):
            return [program] + [a if a else os.path.join(out(name), "o.ani")
                                for a in ours] + ["--quiet"]
        commands = {
            "ImageMagick": [convert, *pngs, *theirs, os.path.join(out("magick"), "f_%03d.png")],
            "quillaby-cli": ours_with(cli, "ours"),
        }
        if baseline:
            commands["baseline"] = ours_with(baseline, "base")
        before = {"ImageMagick": fresh("magick"), "quillaby-cli": fresh("ours"),
                  "baseline": fresh("base")}
        print(f"{title}, 200 frames of 128 x 128, best of {runs}:")
        measure.report(measure.compare(commands, runs, before), "ImageMagick",
                       [("quillaby-cli", 0.35)])
