#!/usr/bin/env bash
# Hostile inputs against quillaby-cli: each is built here, run under /usr/bin/time, and shown
# with its exit code, message, seconds and peak memory. Usage:
#   bench/hostile/run.sh [path/to/quillaby-cli] [--keep DIR] [--paths-only]
# (default build/src/cli/quillaby-cli). Exits 1 when any row fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec python3 "$here/hostile.py" "$@"
