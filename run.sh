#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillaby 2 (`./run.sh [FILE]`). `./run.sh --cli ARGS`
# runs the command line.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >&2

if [ "${1:-}" = "--cli" ]; then
    shift
    exec ./build/src/cli/quillaby-cli "$@"
fi
exec ./build/src/ui/quillaby "$@"
