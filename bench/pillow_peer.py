#!/usr/bin/env python3
"""What a user would write with Pillow and numpy: the same BMPDATA.BIN and
TABLE.BIN from BMP_FILE/000.bmp, 001.bmp, ... in the working directory.

    pillow_peer.py OUTPUT_FOLDER
"""
import os
import struct
import sys

import numpy as np
from PIL import Image


def main():
    out_dir = sys.argv[1]
    offset = 0
    with open(os.path.join(out_dir, "TABLE.BIN"), "wb") as table, \
            open(os.path.join(out_dir, "BMPDATA.BIN"), "wb") as data:
        for number in range(1000):
            path = os.path.join("BMP_FILE", "%03d.bmp" % number)
            if not os.path.isfile(path):
                break
            with Image.open(path) as picture:
                rgb = np.asarray(picture.convert("RGB"))  # rows top first
            height, width = rgb.shape[:2]
            red = rgb[..., 0].astype(np.uint16)
            green = rgb[..., 1].astype(np.uint16)
            blue = rgb[..., 2].astype(np.uint16)
            value = ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3)
            table.write(struct.pack("<HHHI6x", number, width, height, offset))
            data.write(value.astype("<u2").tobytes())
            offset += 2 * width * height


if __name__ == "__main__":
    main()
