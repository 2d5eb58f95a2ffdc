#!/usr/bin/env bash
# Starting without a screen: --version and --help answer, and the window and ./run.sh say in
# one line what to do instead of aborting inside Qt.
set -euo pipefail
program=$1 run=$2
out=$(mktemp "${TMPDIR:-/tmp}/quillaby-start.XXXXXX")
trap 'rm -f "$out"' EXIT
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

"${headless[@]}" "$program" --version | grep -qx 'quillaby 2\.0\.0'
"${headless[@]}" "$program" --help | grep -q '^usage: quillaby'

for command in "$program" "$run"; do
    status=0
    "${headless[@]}" "$command" >"$out" 2>&1 || status=$?
    if [ "$status" -ne 1 ] || [ "$(wc -l <"$out")" -ne 1 ] || ! grep -q 'no display' "$out"; then
        echo "$command without a display: exit $status, said:"
        cat "$out"
        exit 1
    fi
done
echo "starts without a display as it should"
