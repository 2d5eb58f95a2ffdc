#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: it only
# installs what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format
    clang libclang-rt-14-dev
    zlib1g-dev libpng-dev libxxhash-dev libstb-dev
    libgif-dev libimagequant-dev libjpeg62-turbo-dev libpugixml-dev qt6-base-dev
    ffmpeg python3-pil giflib-tools icoutils imagemagick
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3
    libxcursor-dev x11-apps xvfb desktop-file-utils appstream shared-mime-info librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -qq
    $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
