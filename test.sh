#!/usr/bin/env bash
# Builds and runs every test: the native programs; the Windows build under Wine
# and the i686, aarch64 and s390x Linux builds under qemu-user; the display
# reader natively, on those three, and on a Cortex-M0 under qemu-system-arm; the page,
# built with emscripten, in headless Chromium; a smoke run of
# the benchmark; the packages, checked and run; then the whole suite again under
# AddressSanitizer and UBSan with short fuzzer runs. On a Debian machine, as
# root, it first installs whatever is missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-missing.sh cmake g++ libgtest-dev g++-mingw-w64-x86-64 wine64 \
  g++-i686-linux-gnu g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user-static \
  ffmpeg python3-pil python3-numpy imagemagick time libbenchmark-dev man-db \
  dpkg-dev lintian unzip chromium firefox-esr clang libclang-rt-14-dev gcc-arm-none-eabi qemu-system-arm make \
  emscripten nodejs ninja-build arduino-builder arduino-core-avr gcc-avr avr-libc simavr \
  libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev libstb-dev \
  libpng-dev:arm64 libjpeg62-turbo-dev:arm64 libgif-dev:arm64 libwebp-dev:arm64 zlib1g-dev:arm64 \
  libpng-dev:i386 libjpeg62-turbo-dev:i386 libgif-dev:i386 libwebp-dev:i386 zlib1g-dev:i386
scripts/fetch-decoder-sources.sh build/decoder-sources  # the page's decoders
cmake --workflow --preset test
cmake --workflow --preset package
scripts/check-packages.sh build/package
cmake --workflow --preset sanitize
