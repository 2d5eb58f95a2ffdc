#!/usr/bin/env bash
# Builds a theme from the shared corpus's cursors and loads it in a real X client under Xvfb:
# the role files and names reached through links. --copies writes no link.
set -euo pipefail
cli=$1 probe=$2 corpus=$3
if [ ! -d "$corpus/ani" ]; then
    echo "corpus not present"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-theme.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A scheme folder without install.inf: roles come from the file names.
mkdir "$work/windows"
cp "$corpus/cur/os9-arrow.cur" "$work/windows/arrow.cur"
cp "$corpus/ani/os9-busy.ani" "$work/windows/busy.ani"
cp "$corpus/cur/os9-hand.cur" "$work/windows/link.cur"
cp "$corpus/ani/bluearchive-loading.ani" "$work/windows/working.ani"
cp "$corpus/cur/emvaized-cross.cur" "$work/windows/cross.cur"

"$cli" theme build "$work/windows" "$work/icons/Corpus" --sizes 24,32,48
test -f "$work/icons/Corpus/index.theme"
test -f "$work/icons/Corpus/cursor.theme"
test -L "$work/icons/Corpus/cursors/default"
XCURSOR_PATH="$work/icons" xvfb-run -a "$probe" Corpus 32 \
    left_ptr default hand2 pointer watch wait left_ptr_watch progress crosshair \
    copy dnd-copy context-menu cell zoom-in
grep -qx 'Inherits=Adwaita' "$work/icons/Corpus/index.theme"

"$cli" theme build "$work/windows" "$work/icons/Copies" --copies
if [ -n "$(find "$work/icons/Copies" -type l)" ]; then
    echo "--copies left symbolic links"
    exit 1
fi
XCURSOR_PATH="$work/icons" xvfb-run -a "$probe" Copies 32 default pointer

# Back to Windows: the install.inf names the roles of the next build.
"$cli" theme export-windows "$work/icons/Corpus" "$work/back"
grep -q 'pointer = "pointer.cur"' "$work/back/install.inf"
"$cli" theme build "$work/back/install.inf" "$work/icons/Again"
diff <(ls "$work/icons/Corpus/cursors") <(ls "$work/icons/Again/cursors")

# Installing copies the theme under ~/.icons.
HOME="$work/home" "$cli" theme install "$work/icons/Corpus"
test -L "$work/home/.icons/Corpus/cursors/default"
echo "theme loads"
