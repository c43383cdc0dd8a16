#!/usr/bin/env bash
# What a pair as C source costs the firmware's compiler: packs one picture of
# 2048 x 1024 (a BMPDATA.BIN of 4 MiB) with --c-source, then compiles the C
# file with gcc -O2 (and g++, clang and arm-none-eabi-gcc where they are here)
# under /usr/bin/time, printing each compiler's wall time and peak memory.
# The aims: at most 10 s and 1 GiB with gcc -O2.
#   bench/c_source_bench.sh [BIN_DIR] (build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/big.bmp" <<'PY'
import struct, sys
width, height = 2048, 1024
row = bytes((x * 7 + (x >> 3)) & 255 for x in range(3 * width))
pixels = b"".join(row[y % 97:] + row[:y % 97] for y in range(height))
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
/usr/bin/time -f "rgb565pack --c-source: %e s, %M KiB peak" \
  "$bin/rgb565pack" -q -o "$work/out" --c-source pictures.c "$work/big.bmp"
ls -l "$work/out/BMPDATA.BIN" "$work/out/pictures.c" | awk '{print $5, $9}'
for compiler in "gcc -std=c99 -O2" "g++ -std=c++11 -O2 -x c++" "clang -std=c99 -O2" \
  "arm-none-eabi-gcc -std=c99 -O2 -mcpu=cortex-m4 -mthumb"; do
  command -v "${compiler%% *}" >/dev/null || continue
  # shellcheck disable=SC2086
  /usr/bin/time -f "$compiler: %e s, %M KiB peak" \
    $compiler -Wall -Wextra -Wpedantic -c "$work/out/pictures.c" -o "$work/pictures.o"
done
