#!/usr/bin/env bash
# Starts the program on an X server with the accessibility bridge on, opens a cursor, and reads
# its window over the accessibility bus as a screen reader would. Skips (77) when this machine
# cannot run the bus.
set -euo pipefail
program=$1 writer=$2 here=$(dirname "$0")
python=/usr/bin/python3 # the system's, which the pyatspi package installs into
launcher=/usr/libexec/at-spi-bus-launcher

skip() {
    echo "skipped: $*"
    exit 77
}
[ -x "$launcher" ] || skip "at-spi2-core is not installed ($launcher)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed"
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

if [ "${QUILLABY_ATSPI_INNER:-}" != 1 ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-atspi.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    "$writer" "$work/heard.ani" "Heard title"
    export QUILLABY_ATSPI_INNER=1 QUILLABY_ATSPI_FILE=$work/heard.ani HOME=$work
    exec xvfb-run -a dbus-run-session -- "$0" "$@"
fi

# Inside a private session bus and X server.
"$launcher" --launch-immediately &
bus=$!
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || skip "the accessibility bus did not start"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$QUILLABY_ATSPI_FILE" &
window=$!
status=0
"$python" "$here/atspi_read.py" "Heard title" || status=$?
kill "$window" "$bus" 2>/dev/null || true
wait "$window" 2>/dev/null || true
exit "$status"
