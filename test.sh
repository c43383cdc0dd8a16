#!/usr/bin/env bash
# Builds and runs every test: the native program, the Windows build under Wine,
# and a smoke run of the benchmark. On a Debian machine, as root, it first
# installs whatever is missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-missing.sh cmake g++ libgtest-dev g++-mingw-w64-x86-64 wine64 \
  ffmpeg python3-pil python3-numpy time libbenchmark-dev
cmake --workflow --preset test
