#!/usr/bin/env bash
# Builds and runs every test: the native program, the Windows build under Wine,
# a smoke run of the benchmark, then the whole suite again under AddressSanitizer
# and UBSan with short fuzzer runs. On a Debian machine, as root, it first
# installs whatever is missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-missing.sh cmake g++ libgtest-dev g++-mingw-w64-x86-64 wine64 \
  ffmpeg python3-pil python3-numpy imagemagick time libbenchmark-dev clang libclang-rt-14-dev
cmake --workflow --preset test
cmake --workflow --preset sanitize
