#!/usr/bin/env bash
# Installs the programs the comparison scripts in bench/ time ours against. Safe to run again:
# it only installs what is missing.
set -euo pipefail

# The X cursor themes give the GIF comparison real frames from outside the corpus.
packages=(python3 python3-pil imagemagick ffmpeg gifsicle time adwaita-icon-theme bibata-cursor-theme
    breeze-cursor-theme oxygencursors dmz-cursor-theme xcursor-themes chameleon-cursor-theme)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
