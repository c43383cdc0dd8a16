#!/usr/bin/env bash
# Runs the README's first command, `cmake --workflow --preset example`, on a copy
# of the source tree as a machine with nothing but CMake and a C++ compiler would:
# GoogleTest, Google Benchmark and Python are hidden from CMake. Fails when the
# workflow fails or the example is not converted.
#   scripts/check-bare-build.sh [SCRATCH_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:-$(mktemp -d)}
rm -rf "$scratch/source"
mkdir -p "$scratch/source"
# The tracked files and any new ones, without build trees.
(cd "$source_dir" && tar --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - .) |
  tar -xf - -C "$scratch/source"
cd "$scratch/source"
CMAKE_TOOLCHAIN_FILE="$PWD/cmake/bare-machine.cmake" cmake --workflow --preset example
test -s build/release/example/BMP_DATA/BMPDATA.BIN
echo "the example workflow built and ran with GoogleTest, Google Benchmark and Python hidden"
