#!/usr/bin/env bash
# Every speed comparison of the engine against what users would run instead, one after another.
# usage: bench/speed/run_all.sh   (QUILLABY_BUILD chooses the build folder, default ./build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/../../scripts/install-bench-deps.sh"
for script in startup.py open_save.py kernels.py; do
    /usr/bin/python3 "$here/$script"
    echo
done
