#!/usr/bin/env python3
"""Writes expected_checksums.h for the Cortex-M0 test image: for each picture of
TABLE.BIN and BMPDATA.BIN, the FNV-1a checksum of its pixel bytes low byte first
and high byte first, computed here on the host straight from the files.

    checksums.py BMP_DATA_DIR OUTPUT_HEADER
"""
import struct
import sys


def fnv1a(data):
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value


def main():
    folder, output = sys.argv[1], sys.argv[2]
    table = open(folder + "/TABLE.BIN", "rb").read()
    data = open(folder + "/BMPDATA.BIN", "rb").read()
    rows = []
    for at in range(0, len(table), 16):
        _, xsize, ysize, offset = struct.unpack_from("<HHHI", table, at)
        low = data[offset:offset + 2 * xsize * ysize]
        high = bytearray(len(low))
        high[0::2], high[1::2] = low[1::2], low[0::2]
        rows.append("  {%du, %du}," % (fnv1a(low), fnv1a(high)))
    with open(output, "w") as header:
        header.write("/* Made by checksums.py from the example's files. */\n")
        header.write("#define EXPECTED_PICTURES %du\n" % len(rows))
        header.write("static const uint32_t expected_checksums[][2] = {\n%s\n};\n"
                     % "\n".join(rows))


if __name__ == "__main__":
    main()
