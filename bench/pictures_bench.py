#!/usr/bin/env python3
"""rgb565pack's picture mode, timed against the ways it replaces: the shell loop
that the README gave before rgb565pack read pictures itself (ImageMagick makes
each BMP, rgb565pack packs the series), and the page (its time comes from
web/page_bench.mjs, given with --page-seconds). Also the peak memory of
rgb565pack on 1000 pictures and on one 16384 x 16384 PNG. A benchmark, run by
hand (needs Python 3 with numpy, and ImageMagick for the loop):

  bench/pictures_bench.py --bin build/release [--runs 5] [--loop-pictures 100]
                          [--page-seconds S] [--scratch DIR]

The pictures: 1000 PNGs of 480 x 320, with the same pixels as page_bench.mjs's,
zlib level 1 as it writes them; one 16384 x 16384 RGB PNG, not interlaced.
The loop is timed on the first --loop-pictures of them and scaled to 1000.
"""
import argparse
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import time
import zlib

# The README's loop before rgb565pack read pictures (retired): order, names
# and BMPs by a shell and ImageMagick.
LOOP = r'''(
  set -e
  mkdir -p BMP_FILE BMP_DATA
  rm -f BMP_FILE/[0-9][0-9][0-9].bmp BMP_FILE/names.txt BMP_FILE/pictures.h
  for png in pictures/*.png; do [ -e "$png" ] && printf '%s\n' "${png#pictures/}"; done |
    sort -f -V > BMP_FILE/order.txt
  n=0 used=' ' defines=''
  while IFS= read -r name; do
    convert "pictures/$name" -set colorspace sRGB -background black -alpha remove -alpha off \
      -type truecolor "BMP3:BMP_FILE/$(printf %03d "$n").bmp"
    printf '%03d %s\n' "$n" "$name" >> BMP_FILE/names.txt
    c=PICTURE_$(printf '%s' "${name%.*}" | LC_ALL=C tr a-z A-Z | LC_ALL=C tr -c A-Z0-9 _)
    k=$c i=2
    while case "$used" in *" $k "*) true ;; *) false ;; esac; do k=${c}_$i i=$((i + 1)); done
    used="$used$k "
    defines="$defines#define $k $n /* $(printf '%s' "$name" | sed 's|\*/|* /|g') */
"
    n=$((n + 1))
  done < BMP_FILE/order.txt
  rm BMP_FILE/order.txt
  {
    printf '/* pictures.h: the number of each picture in TABLE.BIN and BMPDATA.BIN, by\n'
    printf ' * its file name, as rgb565pack numbered them. */\n'
    printf '#ifndef RGB565PACK_PICTURES_H_\n#define RGB565PACK_PICTURES_H_\n\n'
    printf '#define RGB565PACK_PICTURE_COUNT %d\n\n%s\n' "$n" "$defines"
    printf '#endif /* RGB565PACK_PICTURES_H_ */\n'
  } > BMP_FILE/pictures.h
)
'''


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, rows, level):
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        compressor = zlib.compressobj(level)
        pending = bytearray()
        for row in rows:
            pending += compressor.compress(b"\0" + row)
            if len(pending) > 1 << 20:
                f.write(chunk(b"IDAT", bytes(pending)))
                pending = bytearray()
        pending += compressor.flush()
        f.write(chunk(b"IDAT", bytes(pending)) + chunk(b"IEND", b""))


def make_pictures(folder, np):
    os.makedirs(folder, exist_ok=True)
    x = np.arange(480)
    for n in range(1000):
        def rows(n=n):
            for y in range(320):
                yield np.stack([(x * 3 + n) & 255, (y * 5 + x // 7) & 255,
                                ((x ^ y) + n * 11) & 255], 1).astype(np.uint8).tobytes()
        write_png(os.path.join(folder, f"{n:04d}.png"), 480, 320, rows(), 1)


def make_large(path, np):
    side = 16384
    x = np.arange(side)

    def rows():
        for y in range(side):
            yield np.stack([(x + y) & 255, (x * 3) & 255, np.full(side, (y * 7) & 255)],
                           1).astype(np.uint8).tobytes()
    write_png(path, side, side, rows(), 6)


def timed(command, cwd):
    """Seconds and the peak resident memory (KiB) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return seconds, peak if peak > before else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--loop-pictures", type=int, default=100)
    parser.add_argument("--page-seconds", type=float, default=None)
    parser.add_argument("--scratch", default="/tmp/rgb565pack_pictures_bench")
    args = parser.parse_args()
    import numpy as np
    pack = os.path.abspath(os.path.join(args.bin, "rgb565pack"))
    scratch = os.path.abspath(args.scratch)
    pictures = os.path.join(scratch, "pictures")
    if not os.path.exists(os.path.join(pictures, "0999.png")):
        make_pictures(pictures, np)
    large = os.path.join(scratch, "large.png")
    if not os.path.exists(large):
        make_large(large, np)

    # Peak memory: each in a process of its own, so that ru_maxrss is its own.
    def peak(arguments):
        out = subprocess.run(["/usr/bin/time", "-f", "%M"] + arguments, cwd=scratch,
                             check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True).stderr.strip().splitlines()[-1]
        return int(out) / 1024

    times = [timed([pack, "-q", "-o", "out", "pictures"], scratch)[0] for _ in range(args.runs)]
    pack_seconds = statistics.median(times)
    print(f"rgb565pack, 1000 PNGs of 480 x 320: median {pack_seconds:.2f} s of {args.runs} "
          f"({', '.join(f'{t:.2f}' for t in times)}), peak "
          f"{peak([pack, '-q', '-o', 'out', 'pictures']):.1f} MiB")
    print(f"rgb565pack, one 16384 x 16384 PNG: peak "
          f"{peak([pack, '-q', '-o', 'large_out', 'large.png']):.1f} MiB")
    if args.page_seconds:
        print(f"against the page's {args.page_seconds:.2f} s: {pack_seconds / args.page_seconds:.3f}")
    if shutil.which("convert"):
        work = os.path.join(scratch, "loop")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "pictures"))
        for n in range(args.loop_pictures):
            shutil.copy(os.path.join(pictures, f"{n:04d}.png"), os.path.join(work, "pictures"))
        loop = timed(["sh", "-c", LOOP], work)[0]
        start = time.monotonic()
        subprocess.run([pack], cwd=work, stdout=subprocess.DEVNULL)  # exits 1 when done
        series = time.monotonic() - start
        scaled = (loop + series) * 1000 / args.loop_pictures
        print(f"the old loop and rgb565pack on {args.loop_pictures} pictures: {loop + series:.2f} s, "
              f"for 1000 {scaled:.1f} s; rgb565pack against it: {pack_seconds / scaled:.4f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
