#!/usr/bin/env bash
# The display reader on a Cortex-M0 under QEMU: packs the example, builds the
# freestanding test image with the example's files in flash, runs it on QEMU's
# micro:bit, and checks the reader's own size: .text at most 1792 bytes, and no
# .data or .bss at all. Exits 77 (skipped) without the ARM compiler or QEMU.
#   run.sh WORK_DIR MAKE_EXAMPLE RGB565PACK PYTHON
set -euo pipefail
work=$(realpath -m "$1") make_example=$(realpath "$2") rgb565pack=$(realpath "$3") python=$4
here=$(cd "$(dirname "$0")" && pwd)
reader=$here/..
if ! command -v arm-none-eabi-gcc >/dev/null || ! command -v qemu-system-arm >/dev/null; then
  echo "skipped: needs gcc-arm-none-eabi and qemu-system-arm"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work"
"$make_example" "$work/example"
(cd "$work/example" && "$rgb565pack" >/dev/null) || [ $? -eq 1 ]
"$python" "$here/checksums.py" "$work/example/BMP_DATA" "$work/expected_checksums.h"

flags=(-std=c99 -mcpu=cortex-m0 -mthumb -Os -ffreestanding -nostdlib -Wall -Wextra -Wpedantic
       -Wcast-align=strict -Werror -fno-tree-loop-distribute-patterns)
arm-none-eabi-gcc "${flags[@]}" -c "$reader/rgb565pack_reader.c" -o "$work/rgb565pack_reader.o"
read -r text data bss _ < <(arm-none-eabi-size "$work/rgb565pack_reader.o" | tail -n 1)
echo "rgb565pack_reader.c on Cortex-M0 (-Os): .text $text, .data $data, .bss $bss bytes"
arm-none-eabi-gcc "${flags[@]}" -I"$reader" -I"$here" -I"$work" \
  -Wa,-I"$work/example/BMP_DATA" -T "$here/m0.ld" \
  "$here/vectors.S" "$here/startup.c" "$here/m0_test.c" "$here/example_files.S" "$work/rgb565pack_reader.o" \
  -o "$work/m0_test.elf"
arm-none-eabi-size "$work/m0_test.elf"

status=0
timeout 300 qemu-system-arm -M microbit -nographic -monitor none \
  -semihosting-config enable=on,target=native -kernel "$work/m0_test.elf" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the test image failed (exit status $status)"
  exit 1
fi
if [ "$text" -gt 1792 ] || [ $((data + bss)) -ne 0 ]; then
  echo "the reader is too large: .text must be at most 1792 bytes, .data + .bss 0"
  exit 1
fi
