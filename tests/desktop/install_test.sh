#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates the launcher, metainfo, file type and
# thumbnailer there, and starts the installed command line.
set -euo pipefail
build=$1
gui=$2 # ON when the desktop program is built
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
id=org.quillaby.Quillaby
share=$prefix/share

cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/quillaby-cli" --version
# The AVI decoding and archive modules go where the installed programs look for them.
test -f "$prefix/lib/quillaby2/quillaby-avi.so"
test -f "$prefix/lib/quillaby2/quillaby-archive.so"
if [ "$gui" = ON ]; then
    test -x "$prefix/bin/quillaby"
fi
desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml"
grep -qx 'Exec=quillaby %f' "$share/applications/$id.desktop"

# The database built from our definition alone gives .qbd files our type.
update-mime-database "$share/mime"
grep -q '^application/x-quillaby-disassembly:\*\.qbd$' <(cut -d: -f2- "$share/mime/globs2")

for size in 16 22 24 32 48 64 128 256; do
    test -s "$share/icons/hicolor/${size}x${size}/apps/$id.png"
done
test -s "$share/icons/hicolor/scalable/apps/$id.svg"

# The thumbnailer runs the installed program on what a file manager hands it.
thumbnailer=$share/thumbnailers/quillaby-xcursor.thumbnailer
grep -qx 'MimeType=image/x-xcursor;' "$thumbnailer"
echo "installed into $prefix: valid"
