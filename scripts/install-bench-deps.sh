#!/usr/bin/env bash
# Installs the programs the comparison scripts in bench/ time ours against. Safe to run again:
# it only installs what is missing.
set -euo pipefail

packages=(python3 python3-pil imagemagick ffmpeg gifsicle time)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
