#!/usr/bin/env bash
# The display reader on an 8-bit processor, where int has 16 bits: assembles
# the Arduino library (assemble.sh) with a small pair, compiles its example
# DrawFromFlash for an Arduino Uno with Debian's arduino-builder and
# arduino-core-avr, runs it on an ATmega328P under simavr, and compares every
# checksum it prints over the UART with the host's, computed here from the
# pair's files. Warnings in the library's or the example's files fail it.
# Exits 77 (skipped) without arduino-builder, the AVR core or simavr.
#   run.sh WORK_DIR VERSION RGB565PACK PYTHON PICTURE|FOLDER...
set -euo pipefail
work=$(realpath -m "$1") version=$2 rgb565pack=$(realpath "$3") python=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
hardware=/usr/share/arduino/hardware
if ! command -v arduino-builder >/dev/null || ! command -v simavr >/dev/null ||
  ! command -v avr-gcc >/dev/null || [ ! -d "$hardware/arduino/avr" ]; then
  echo "skipped: needs arduino-builder, arduino-core-avr, gcc-avr and simavr"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/build" "$work/pictures"
# Beside the pictures given, one of 120 x 50 in colour: 46 of its rows take
# more than one draw's block, in both buffers in turn.
"$python" - "$work/pictures/gradient 120x50.bmp" <<'PY'
import struct, sys
width, height = 120, 50
row = (3 * width + 3) // 4 * 4
pixels = bytearray()
for y in range(height):
    line = bytearray()
    for x in range(width):
        line += bytes(((x * 2) & 255, (y * 5) & 255, (x * y) & 255))
    pixels += line + bytes(row - len(line))
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
"$here/assemble.sh" "$work/libraries" "$version" "$rgb565pack" "$work/pictures" "$@"
sketch=$work/libraries/rgb565pack/examples/DrawFromFlash/DrawFromFlash.ino

# Debian's arduino-builder keeps its own platform.txt (ctags) in
# /usr/share/arduino-builder; Debian's AVR core needs DECIMAL_DIG, which its
# avr-libc lacks, to compile WString.cpp.
arduino-builder -compile -hardware /usr/share/arduino-builder -hardware "$hardware" \
  -tools /usr/bin -libraries "$work/libraries" -fqbn arduino:avr:uno -warnings all \
  -prefs compiler.cpp.extra_flags=-DDECIMAL_DIG=17 -build-path "$work/build" "$sketch" \
  2>&1 | tee "$work/build.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
if grep -E '(rgb565pack_reader|pictures|DrawFromFlash)[^:]*:[0-9]+:[0-9]+: warning' "$work/build.log"; then
  echo "warnings in the library or its example"
  exit 1
fi

# Its last act is to sleep with interrupts off, which ends simavr's run. simavr
# prints the UART on standard error.
timeout 120 simavr -m atmega328p -f 16000000 "$work/build/DrawFromFlash.ino.elf" \
  >"$work/uart.txt" 2>&1 || true
"$python" - "$work/libraries/pair" "$work/uart.txt" <<'PY'
import re, struct, sys
folder, uart = sys.argv[1], sys.argv[2]
def fnv1a(data):
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value
table = open(folder + "/TABLE.BIN", "rb").read()
data = open(folder + "/BMPDATA.BIN", "rb").read()
expected = []
for at in range(0, len(table), 16):
    _, xsize, ysize, offset = struct.unpack_from("<HHHI", table, at)
    low = data[offset:offset + 2 * xsize * ysize]
    high = bytearray(len(low))
    high[0::2], high[1::2] = low[1::2], low[0::2]
    expected.append("picture %d: %d x %d, low byte first %X, high byte first %X"
                    % (at // 16, xsize, ysize, fnv1a(low), fnv1a(high)))
expected.append("done: %d pictures" % (len(table) // 16))
# simavr prints the UART's lines in colour, with '.' for the line ends.
text = re.sub(r"\x1b\[[0-9;]*m", "", open(uart, errors="replace").read())
got = [line.rstrip(".").strip() for line in text.splitlines()]
got = [line for line in got if line and not line.startswith("Loaded ")]
for line in got:
    print("AVR: " + line)
if got != expected:
    print("the AVR's lines differ from the host's:")
    for line in expected:
        print("host: " + line)
    sys.exit(1)
print("ATmega328P under simavr: %d pictures, every checksum the host's" % (len(expected) - 1))
PY
