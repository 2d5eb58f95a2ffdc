#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: it only
# installs what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format
    clang libclang-rt-14-dev
    zlib1g-dev libpng-dev libxxhash-dev libstb-dev
    libgif-dev libimagequant-dev libarchive-dev libjpeg62-turbo-dev libpugixml-dev nlohmann-json3-dev qt6-base-dev
    ffmpeg python3-pil giflib-tools icoutils imagemagick
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3
    libxcursor-dev x11-apps xvfb desktop-file-utils appstream shared-mime-info librsvg2-bin
    python3-pyatspi at-spi2-core dbus-x11
)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
