#!/usr/bin/env python3
"""rgb565pack's peak memory on pictures that would take more than 64 MiB if
they were decoded whole, one format and kind at a time: each run's peak
resident set, with every worker, must stay at most 64 MiB, and a picture too
large for its decoder to hold whole must be refused from its header (exit 2)
just as cheaply. A benchmark, not a test; --quick (the smoke test) makes the
pictures small and checks only that the runs end as they should.

  bench/memory_bench.py --bin build/release [--quick] [--scratch DIR]

The pictures are written here, without libraries: PNGs through zlib, GIFs
with 8-bit LZW codes and a clear code every 125 (so that the codes stay one
byte each), and pictures that only claim a size (a header and a few bytes).
JPEG and WebP pictures are made by ImageMagick (`convert`) where it is
found, and left out otherwise.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

MOST_KIB = 64 * 1024
EXIT_FAILED = 2


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(path, width, height, interlaced=False, claim_only=False):
    """An RGB PNG of a pattern that changes from row to row, Adam7 if
    interlaced; or only its header and an empty IDAT, claiming the size."""
    def rows(pass_width, pass_height, salt):
        for y in range(pass_height):
            pixel = bytes(((y * 7 + salt) & 255, (y * 3) & 255, (salt * 29) & 255))
            yield b"\0" + pixel * pass_width

    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
              (1, 0, 2, 2), (0, 1, 1, 2)] if interlaced else [(0, 0, 1, 1)]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(
            b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, int(interlaced))))
        if claim_only:
            f.write(chunk(b"IDAT", zlib.compress(b"")) + chunk(b"IEND", b""))
            return
        compressor = zlib.compressobj(6)
        data = bytearray()
        for salt, (x0, y0, dx, dy) in enumerate(passes):
            pass_width = (width - x0 + dx - 1) // dx
            pass_height = (height - y0 + dy - 1) // dy
            if pass_width == 0 or pass_height == 0:
                continue
            for row in rows(pass_width, pass_height, salt):
                data += compressor.compress(row)
                if len(data) > 1 << 20:
                    f.write(chunk(b"IDAT", bytes(data)))
                    data = bytearray()
        data += compressor.flush()
        f.write(chunk(b"IDAT", bytes(data)) + chunk(b"IEND", b""))


def gif(path, width, height, interlaced=False):
    """A GIF of 128 colours whose LZW codes are all 8 bits: a clear code
    (128), 125 indices, and again, so that the table never grows a bit."""
    palette = b"".join(bytes((i * 2, 255 - i * 2, (i * 37) & 255)) for i in range(128))
    pixels = width * height
    run = bytes(range(3, 128))  # 125 indices
    codes = (b"\x80" + run) * (pixels // 125) + b"\x80" + run[:pixels % 125] + b"\x81"
    blocks = b"".join(bytes((len(codes[i:i + 255]),)) + codes[i:i + 255]
                      for i in range(0, len(codes), 255))
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF6, 0, 0) + palette +
                b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0) +
                b"\x07" + blocks + b"\x00\x3b")


def webp_claim(path, width, height, lossless):
    """A WebP that claims a size: its frame header and a few bytes."""
    if lossless:
        data = b"\x2f" + struct.pack("<I", (width - 1) | (height - 1) << 14) + b"\0" * 13
        kind = b"VP8L"
    else:
        data = b"\x10\x02\x00\x9d\x01\x2a" + struct.pack("<HH", width, height) + b"\0" * 8
        kind = b"VP8 "
    body = b"WEBP" + kind + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def magick(path, width, height, *options):
    """A noisy picture made by ImageMagick, or False where it is missing."""
    if shutil.which("convert") is None:
        return False
    subprocess.run(["convert", "-size", f"{width}x{height}", "gradient:red-blue", "-attenuate",
                    "0.2", "+noise", "Gaussian", *options, path], check=True)
    return True


def peak_kib(pack, inputs, cwd):
    """The exit status, the peak resident set (KiB, as `/usr/bin/time -v` gives
    it) and the messages of one run. Without /usr/bin/time the kernel's own
    figure for the child is taken, which counts this script's memory too."""
    timed = ["/usr/bin/time", "-f", "%M"] if os.path.exists("/usr/bin/time") else []
    run = subprocess.Popen(timed + [pack, "-q", "-o", "out", *inputs], cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    messages = run.stderr.read().strip().splitlines()
    _, status, usage = os.wait4(run.pid, 0)
    run.returncode = os.waitstatus_to_exitcode(status)
    kib = int(messages.pop()) if timed and messages else usage.ru_maxrss
    return run.returncode, kib, messages


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--scratch", default="/tmp/rgb565pack_memory_bench")
    args = parser.parse_args()
    pack = os.path.abspath(os.path.join(args.bin, "rgb565pack"))
    scratch = os.path.abspath(args.scratch + ("_quick" if args.quick else ""))
    os.makedirs(scratch, exist_ok=True)
    q = 8 if args.quick else 1  # the quick run's sides are an eighth

    def at(name):
        return os.path.join(scratch, name)

    # name, what it is, how it is made, whether it must be packed (else refused)
    cases = [
        ("plain.png", "PNG, 16384 x 16384, row by row",
         lambda p: png(p, 16384 // q, 16384 // q), True),
        ("interlaced.png", "interlaced PNG, 3200 x 3200, whole",
         lambda p: png(p, 3200 // q, 3200 // q, interlaced=True), True),
        ("interlaced_claim.png", "interlaced PNG claiming 12000 x 12000",
         lambda p: png(p, 12000, 12000, interlaced=True, claim_only=True), False),
        ("plain.gif", "GIF, 9000 x 9000, row by row", lambda p: gif(p, 9000 // q, 9000 // q),
         True),
        ("interlaced.gif", "interlaced GIF, 6000 x 6000, whole",
         lambda p: gif(p, 6000 // q, 6000 // q, interlaced=True), True),
        ("lossless_claim.webp", "lossless WebP of 38 bytes claiming 16383 x 16383",
         lambda p: webp_claim(p, 16383, 16383, True), False),
        ("lossy_claim.webp", "lossy WebP claiming 16383 x 16383",
         lambda p: webp_claim(p, 16383, 16383, False), False),
        ("lossless.webp", "lossless WebP, 2000 x 2000, whole",
         lambda p: magick(p, 2000 // q, 2000 // q, "-define", "webp:lossless=true"), True),
        ("lossy.webp", "lossy WebP, 3200 x 3200, whole",
         lambda p: magick(p, 3200 // q, 3200 // q, "-quality", "80"), True),
        ("progressive.jpg", "progressive JPEG, 4000 x 3000, whole",
         lambda p: magick(p, 4000 // q, 3000 // q, "-interlace", "Plane", "-quality", "85"),
         True),
        ("baseline.jpg", "baseline JPEG, 8000 x 6000, row by row",
         lambda p: magick(p, 8000 // q, 6000 // q, "-quality", "85"), True),
    ]
    failed = False
    for name, what, make, packed in cases:
        if not os.path.exists(at(name)) and make(at(name)) is False:
            print(f"{what}: left out (no ImageMagick)")
            continue
        status, kib, messages = peak_kib(pack, [name], scratch)
        expected = 0 if packed else EXIT_FAILED
        print(f"{what}: exit {status}, peak {kib / 1024:.1f} MiB")
        if status != expected:
            print(f"  expected exit {expected}: {' / '.join(messages)}")
            failed = True
        if not args.quick and kib > MOST_KIB:
            print("  more than 64 MiB")
            failed = True
    # Every worker at once: eight of the largest pictures decoded whole.
    whole = [name for name, what, _, packed in cases
             if packed and "whole" in what and os.path.exists(at(name))]
    copies = []
    for n in range(8):
        for name in whole:
            copy = f"{n}_{name}"
            if not os.path.exists(at(copy)):
                os.link(at(name), at(copy))
            copies.append(copy)
    status, kib, messages = peak_kib(pack, copies, scratch)
    print(f"{len(copies)} pictures decoded whole, on every core: exit {status}, "
          f"peak {kib / 1024:.1f} MiB")
    if status != 0 or (not args.quick and kib > MOST_KIB):
        print(f"  expected exit 0 within 64 MiB: {' / '.join(messages)}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
