#!/usr/bin/env bash
# Reproduces CONTRIBUTING.md's performance figures: builds the release tree,
# then times rgb565pack against the I/O floor (bench/copy_floor), cat, ffmpeg
# and a Pillow script on the panel, tiny and large workloads, checks peak
# memory, and runs the row conversion benchmark. Extra arguments go to run_benchmark.py (for instance --runs 15).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-missing.sh cmake g++ libgtest-dev ffmpeg python3-pil python3-numpy time \
  libbenchmark-dev
cmake --preset release -DRGB565PACK_BENCH=ON >/dev/null
cmake --build --preset release
/usr/bin/python3 bench/run_benchmark.py --build build/release "$@"
build/release/rgb565_benchmark
