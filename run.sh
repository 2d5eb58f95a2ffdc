#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillaby 2 (`./run.sh [FILE]`). `./run.sh --cli ARGS`
# runs the command line.
set -euo pipefail
cd "$(dirname "$0")"

# Asked before anything is installed or built, so a machine without a screen learns it at once.
case "${1:-}" in
--cli | --version | --help | -h) ;;
*)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "run.sh: no display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen), or use ./run.sh --cli ARGS for the command line" >&2
        exit 1
    fi
    ;;
esac

./scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
# Only what is started here; ./test.sh builds the tests and benchmarks.
programs=(quillaby-cli quillaby_avi_module quillaby_archive_module)
[ "${1:-}" = "--cli" ] || programs+=(quillaby)
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target "${programs[@]}" >&2

if [ "${1:-}" = "--cli" ]; then
    shift
    exec ./build/src/cli/quillaby-cli "$@"
fi
exec ./build/src/ui/quillaby "$@"
