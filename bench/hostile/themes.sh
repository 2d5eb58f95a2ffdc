#!/usr/bin/env bash
# Hostile theme folders against quillaby-cli's theme commands: each is built here, run under
# /usr/bin/time (and a 20 s timeout, so a FIFO that holds a reader shows as a failure instead of
# hanging), and shown with its exit code, message, seconds and peak memory. A row passes when
# it ends as expected in under a second, under 256 MB, and the watched folder beside the inputs
# is untouched. Usage:
#   bench/hostile/themes.sh [path/to/quillaby-cli]
# (default build/src/cli/quillaby-cli). Exits 1 when any row fails.
set -uo pipefail
cli=$(realpath "${1:-build/src/cli/quillaby-cli}")
[ -x "$cli" ] || { echo "$cli: not an executable; build quillaby-cli first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-hostile-themes.XXXXXX")
trap 'rm -rf "$work"' EXIT
watched="$work/watched"
failures=0

# A 32 x 32 24-bit cursor, black.
cursor() {
    python3 - "$1" <<'PY'
import struct, sys
image = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 24, 0, 0, 0, 0, 0, 0)
image += b"\0" * (32 * 32 * 3) + b"\0" * (4 * 32)
head = struct.pack("<HHH", 0, 2, 1) + bytes([32, 32, 0, 0]) + struct.pack("<HHII", 0, 0, len(image), 22)
open(sys.argv[1], "wb").write(head + image)
PY
}

fresh() {
    rm -rf "$work/case" "$watched"
    mkdir -p "$work/case/in/cursors" "$watched"
    echo "the user's file" >"$watched/keep"
    cursor "$work/case/in/arrow.cur"
    cursor "$work/case/in/beam.cur"
}

# row NAME EXPECT(refuse|build) COMMAND...
row() {
    local name=$1 expect=$2
    shift 2
    local before
    before=$(cd "$watched" && find . -printf '%p %y %s %l\n' | sort | md5sum)
    local started=$(date +%s.%N)
    timeout 20 /usr/bin/time -o "$work/time.txt" -f "%e %M" "$@" >/dev/null 2>"$work/err.txt"
    local code=$?
    local seconds kb
    read -r seconds kb < <(tail -n 1 "$work/time.txt" 2>/dev/null || echo "? 0")
    if [ "$code" = 124 ]; then
        seconds=$(echo "$(date +%s.%N) - $started" | bc)
        kb=0
    fi
    local message
    message=$(grep -v '^Command ' "$work/err.txt" | head -n 1)
    local after
    after=$(cd "$watched" && find . -printf '%p %y %s %l\n' | sort | md5sum)
    local mb=$(( ${kb:-0} / 1024 ))
    local ok=pass
    if [ "$expect" = refuse ] && [ "$code" = 0 ]; then ok=FAIL; fi
    if [ "$expect" = build ] && [ "$code" != 0 ]; then ok=FAIL; fi
    if [ "$code" = 124 ] || [ "$before" != "$after" ] || [ "$mb" -ge 256 ]; then ok=FAIL; fi
    if [ "$(echo "$seconds >= 1.0" | bc)" = 1 ]; then ok=FAIL; fi
    [ "$ok" = pass ] || failures=$((failures + 1))
    printf '%-4s %-44s exit %-3s %6ss %5s MB  %s\n' "$ok" "$name" "$code" "$seconds" "$mb" "$message"
}

build() { "$cli" theme build "$work/case/in" "$work/case/out" "$@"; }

fresh; mkfifo "$work/case/in/install.inf"
row "install.inf is a FIFO" refuse "$cli" theme build "$work/case/in" "$work/case/out"
fresh; ln -s /dev/zero "$work/case/in/install.inf"
row "install.inf links to /dev/zero" refuse "$cli" theme build "$work/case/in" "$work/case/out"
fresh; truncate -s 1G "$work/case/in/install.inf"
row "install.inf of 1 GB, no line break" refuse "$cli" theme build "$work/case/in" "$work/case/out"
fresh; printf '[Strings]\npointer = "fifo.cur"\ntext = "beam.cur"\n' >"$work/case/in/install.inf"
mkfifo "$work/case/in/fifo.cur"
row "a role's file is a FIFO (built without it)" build "$cli" theme build "$work/case/in" "$work/case/out"
fresh; printf '[Strings]\npointer = "zero.cur"\ntext = "beam.cur"\n' >"$work/case/in/install.inf"
ln -s /dev/zero "$work/case/in/zero.cur"
row "a role's file links to /dev/zero" build "$cli" theme build "$work/case/in" "$work/case/out"
fresh
row "--name with a line break" refuse "$cli" theme build "$work/case/in" "$work/case/out" --name $'x\nInherits=evil'
fresh; mkfifo "$work/case/in/index.theme"
row "index.theme is a FIFO (install)" refuse env HOME="$work/case/home" "$cli" theme install "$work/case/in"
fresh; ln -s /dev/zero "$work/case/in/index.theme"
row "index.theme links to /dev/zero (install)" refuse env HOME="$work/case/home" "$cli" theme install "$work/case/in"
fresh; truncate -s 1G "$work/case/in/index.theme"
row "index.theme of 1 GB (install)" refuse env HOME="$work/case/home" "$cli" theme install "$work/case/in"
fresh; mkfifo "$work/case/in/index.theme"
row "index.theme is a FIFO (export-windows)" refuse "$cli" theme export-windows "$work/case/in" "$work/case/out"
fresh; mkdir -p "$work/case/out/cursors"
ln -s "$watched/keep" "$work/case/out/index.theme"
ln -s "$watched/new" "$work/case/out/cursor.theme"
ln -s "$watched/keep" "$work/case/out/cursors/left_ptr"
row "build over links leading out" build "$cli" theme build "$work/case/in" "$work/case/out"
fresh; mkdir -p "$work/case/out"
ln -s "$watched" "$work/case/out/cursors"
row "build over a cursors folder link" build "$cli" theme build "$work/case/in" "$work/case/out"
fresh; "$cli" theme build "$work/case/in" "$work/case/theme" -q; mkdir -p "$work/case/out"
ln -s "$watched/keep" "$work/case/out/install.inf"
ln -s "$watched/new" "$work/case/out/pointer.cur"
row "export-windows over links leading out" build "$cli" theme export-windows "$work/case/theme" "$work/case/out"

# Archives: entries that would land outside the folder they are unpacked into, and a bomb.
packed() {
    python3 - "$work/case/in.tar.gz" "$@" <<'PY'
import io, sys, tarfile
with tarfile.open(sys.argv[1], "w:gz") as tar:
    for entry in sys.argv[2:]:
        kind, name, _, rest = entry.partition(":")[0], *entry.partition(":")[2].partition("=")
        info = tarfile.TarInfo(name)
        if kind == "link":
            info.type, info.linkname = tarfile.SYMTYPE, rest
            tar.addfile(info)
        elif kind == "zeros":
            info.size = int(rest)
            tar.addfile(info, io.BufferedReader(open("/dev/zero", "rb")))
        else:
            data = rest.encode()
            info.size = len(data)
            tar.addfile(info, io.BytesIO(data))
PY
}
fresh; packed "file:../../watched/evil=x" "file:Kiwi/index.theme=[Icon Theme]"
row "archive entry through .." refuse env HOME="$work/case/home" "$cli" theme install "$work/case/in.tar.gz"
fresh; packed "link:Kiwi/w=$watched" "file:Kiwi/w/evil=x"
row "archive entry beneath a link leading out" refuse env HOME="$work/case/home" "$cli" theme install "$work/case/in.tar.gz"
fresh; packed "file:Kiwi/index.theme=[Icon Theme]" "link:Kiwi/cursors/left_ptr=$watched/keep"
row "archive link leading out (left out)" build env HOME="$work/case/home" "$cli" theme install "$work/case/in.tar.gz"
fresh; packed "zeros:Kiwi/cursors/left_ptr=$((300 << 20))"
row "archive entry of 300 MB of zeros" refuse "$cli" theme export-windows "$work/case/in.tar.gz" "$work/case/out"

echo "$failures failed"
[ "$failures" = 0 ]
