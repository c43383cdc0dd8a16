#!/usr/bin/env python3
"""What a user would write with Pillow and numpy to do what rgb565pack does in
picture mode: every picture of a folder, in name order, blended over black as
rgb565pack blends it (so that the pixels can be compared byte for byte), as
RGB565 little-endian, one picture after another in one file.

    pillow_pictures_peer.py PICTURE_FOLDER OUTPUT_FILE
"""
import os
import sys

import numpy as np
from PIL import Image


def rgb565(picture):
    """The picture's RGB565 bytes, top row first."""
    if picture.mode in ("RGBA", "LA", "PA") or "transparency" in picture.info:
        rgba = np.asarray(picture.convert("RGBA")).astype(np.uint32)
        alpha = rgba[..., 3:4]
        # The 16-bit blend over black, rounded to the nearest, then to 8 bits.
        value16 = (2 * 257 * (alpha * rgba[..., :3]) + 255) // 510
        rgb = ((value16 + 128) // 257).astype(np.uint16)
    else:
        rgb = np.asarray(picture.convert("RGB")).astype(np.uint16)
    value = ((rgb[..., 0] >> 3) << 11) | ((rgb[..., 1] >> 2) << 5) | (rgb[..., 2] >> 3)
    return value.astype("<u2").tobytes()


def main():
    folder, output = sys.argv[1], sys.argv[2]
    with open(output, "wb") as out:
        for name in sorted(os.listdir(folder)):
            with Image.open(os.path.join(folder, name)) as picture:
                out.write(rgb565(picture))


if __name__ == "__main__":
    main()
