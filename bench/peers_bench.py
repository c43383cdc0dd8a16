#!/usr/bin/env python3
"""rgb565pack's picture mode side by side with ffmpeg, Pillow and ImageMagick,
each turning the same folder of pictures into RGB565, on photo-like workloads
of every format. A benchmark, run by hand (needs /usr/bin/python3 with numpy
and Pillow; ffmpeg and ImageMagick are timed when they are there):

  bench/peers_bench.py --bin build/release [--runs 5] [--workloads LIST]
                       [--scratch DIR] [--huge-count N] [--cpus LIST]
  bench/peers_bench.py --bin BUILD_DIR --smoke

The workloads (made once in --scratch, with their own random seeds, so that a
second run times the same files):

  photo_png         1000 PNG 480 x 320, Pillow's defaults (zlib level 6,
                    adaptive filters)
  icons             1000 PNG 64 x 64 RGBA with soft edges
  jpeg_baseline     200 JPEG 800 x 480, quality 85
  jpeg_progressive  the same, progressive
  webp_lossy        200 WebP 800 x 480, Pillow's default quality
  webp_lossless     200 WebP 800 x 480, lossless
  large_png         20 PNG 2048 x 2048
  huge_png          --huge-count (1) PNG 8192 x 8192

The pixels are photo-like: noise at several scales, shaded shapes and sensor
noise. The peers:

  ffmpeg   ffmpeg -f image2 -i pictures/%04d.EXT -vf scale=sws_dither=none:
           flags=neighbor+bitexact,format=rgb565le -f rawvideo (alpha dropped)
  pillow   bench/pillow_pictures_peer.py (one process, what a user writes)
  magick   mogrify -path DIR -format bmp -background black -alpha remove
           -alpha off -define bmp:subtype=RGB565 pictures/*

Each workload gets a warm-up round, then --runs rounds; a round runs every
command once, starting one command further on each round. Before timing, the
Pillow peer's bytes must equal rgb565pack's BMPDATA.BIN (Pillow is the
reference). Printed per workload: the load average, rgb565pack's median wall
and CPU seconds and peak resident memory, and for each peer the medians of
the per-round ratios rgb565pack/peer of wall and of CPU time (below 1:
rgb565pack is faster) and the peer's peak memory. Wall, CPU (user + system,
of every thread and child) and peak memory come from /usr/bin/time around
each command.

--cpus runs every command under `taskset -c LIST` (0,1: two cores, as on the
2-core machine that issue 36 measured on).

--smoke makes tiny workloads, runs each command once and checks the pixels:
no times are judged. The exit status is 1 when pixels differ or a command
fails, 77 when numpy or Pillow is missing.
"""
import argparse
import multiprocessing
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FFMPEG_FILTER = "scale=sws_dither=none:flags=neighbor+bitexact,format=rgb565le"

# name: (count, width, height, extension, Pillow save arguments, alpha)
WORKLOADS = {
    "photo_png": (1000, 480, 320, "png", {}, False),
    "icons": (1000, 64, 64, "png", {}, True),
    "jpeg_baseline": (200, 800, 480, "jpg", {"quality": 85}, False),
    "jpeg_progressive": (200, 800, 480, "jpg", {"quality": 85, "progressive": True}, False),
    "webp_lossy": (200, 800, 480, "webp", {}, False),
    "webp_lossless": (200, 800, 480, "webp", {"lossless": True}, False),
    "large_png": (20, 2048, 2048, "png", {}, False),
    "huge_png": (1, 8192, 8192, "png", {}, False),
}
SMOKE_SIZES = {"photo_png": (3, 48, 32), "icons": (3, 16, 16), "large_png": (2, 300, 200),
               "huge_png": (1, 640, 480)}


def photo_like(width, height, seed, alpha):
    """Pixels that compress and decode like a photograph: noise at several
    scales, a few shaded shapes, and sensor noise."""
    import numpy as np
    from PIL import Image
    rng = np.random.default_rng(seed)
    picture = np.zeros((height, width, 3), np.float32)
    for scale, weight in ((max(width, height) // 3, 90.0), (64, 40.0), (16, 20.0), (4, 8.0)):
        scale = max(scale, 2)
        grid = rng.integers(0, 256, (height // scale + 2, width // scale + 2, 3), np.uint8)
        smooth = Image.fromarray(grid).resize((width + 2 * scale, height + 2 * scale),
                                              Image.BILINEAR)
        picture += (np.asarray(smooth, np.float32)[scale:scale + height, scale:scale + width]
                    - 128) * (weight / 128)
    picture += 110
    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    for _ in range(4):
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        radius = rng.uniform(0.1, 0.4) * min(width, height)
        inside = (x - cx) ** 2 + (y - cy) ** 2 < radius ** 2
        shade = (1.2 - (y - cy + radius) / (2 * radius) * 0.6)[inside]
        colour = rng.uniform(30, 230, 3).astype(np.float32)
        picture[inside] = colour * shade[:, None] + 0.25 * picture[inside]
    picture += rng.normal(0, 3, picture.shape).astype(np.float32)
    pixels = np.clip(picture, 0, 255).astype(np.uint8)
    if not alpha:
        return Image.fromarray(pixels)
    # An icon: a soft-edged disc on a transparent ground.
    distance = np.sqrt((x - width / 2) ** 2 + (y - height / 2) ** 2) / (min(width, height) / 2)
    a = np.clip((0.9 - distance) * 8, 0, 1) * 255
    return Image.fromarray(np.dstack([pixels, a.astype(np.uint8)]), "RGBA")


def make_one(job):
    path, width, height, seed, alpha, save = job
    photo_like(width, height, seed, alpha).save(path, **save)


def make_workload(folder, name, count, width, height, extension, save, alpha):
    pictures = os.path.join(folder, "pictures")
    done = os.path.join(folder, "made")
    if os.path.exists(done):
        return pictures
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(pictures)
    jobs = [(os.path.join(pictures, f"{n:04d}.{extension}"), width, height,
             n * 7919 + len(name), alpha, save)
            for n in range(count)]
    with multiprocessing.Pool(min(os.cpu_count() or 1, 8)) as pool:
        pool.map(make_one, jobs, chunksize=1)
    open(done, "w").close()
    return pictures


def commands(tools, pack, extension, pictures):
    """Each tool's command, run in the workload's folder, and what it writes."""
    table = {
        "rgb565pack": ([pack, "-q", "-o", "out_pack", "pictures"], "out_pack/BMPDATA.BIN"),
        "ffmpeg": (["ffmpeg", "-v", "error", "-y", "-f", "image2", "-i",
                    f"pictures/%04d.{extension}", "-vf", FFMPEG_FILTER, "-f", "rawvideo",
                    "out_ffmpeg.bin"], "out_ffmpeg.bin"),
        "pillow": ([sys.executable, os.path.join(HERE, "pillow_pictures_peer.py"),
                    "pictures", "out_pillow.bin"], "out_pillow.bin"),
        "magick": (["sh", "-c", "mkdir -p out_magick && exec mogrify -path out_magick "
                    "-format bmp -background black -alpha remove -alpha off "
                    "-define bmp:subtype=RGB565 pictures/*"], "out_magick"),
    }
    return {tool: table[tool] for tool in tools}


def timed(command, cwd, cpus=None):
    """(wall seconds, CPU seconds, peak resident KiB) of one run, from
    /usr/bin/time around it; exits when the command fails."""
    prefix = ["taskset", "-c", cpus] if cpus else []
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        result = subprocess.run(prefix + ["/usr/bin/time", "-o", report.name, "-f", "%U %S %M"] +
                                command, cwd=cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit(f"{command[0]} ended with {result.returncode}: {result.stderr[-2000:]}")
        user, system, peak = report.read().split()[-3:]
    return wall, float(user) + float(system), int(peak)


def check_pixels(folder, outputs):
    """Pillow's bytes against rgb565pack's: None when equal, else a sentence."""
    with open(os.path.join(folder, outputs["rgb565pack"]), "rb") as f:
        ours = f.read()
    with open(os.path.join(folder, outputs["pillow"]), "rb") as f:
        theirs = f.read()
    if ours == theirs:
        return None
    if len(ours) != len(theirs):
        return f"{len(ours)} bytes against Pillow's {len(theirs)}"
    first = next(i for i in range(len(ours)) if ours[i] != theirs[i])
    return f"differs from Pillow's first at byte {first}"


def median(values):
    return statistics.median(values) if values else float("nan")


def bench_workload(name, folder, pack, tools, runs, smoke, huge_count, cpus):
    count, width, height, extension, save, alpha = WORKLOADS[name]
    if name == "huge_png":
        count = huge_count
    if smoke:
        count, width, height = SMOKE_SIZES.get(name, (3, 40, 24))
        folder += "_smoke"
    elif name == "huge_png" and huge_count != 1:
        folder += f"_{huge_count}"
    make_workload(folder, name, count, width, height, extension, save, alpha)
    table = commands(tools, pack, extension, "pictures")
    order = list(table)
    results = {tool: [] for tool in order}
    load_before = os.getloadavg()
    for round_number in range(0 if smoke else runs + 1):
        turn = order[round_number % len(order):] + order[:round_number % len(order)]
        for tool in turn:
            results[tool].append(timed(table[tool][0], folder, cpus))
    if smoke:
        for tool in order:
            timed(table[tool][0], folder)
    problem = check_pixels(folder, {t: table[t][1] for t in table}) if "pillow" in table else None
    if smoke:
        print(f"{name}: {count} x {width} x {height}: pixels "
              f"{'equal to Pillow' if problem is None else problem}")
        return problem is None
    for tool in order:
        del results[tool][0]  # the warm-up round
    load_after = os.getloadavg()
    ours = results["rgb565pack"]
    row = [name, f"{count} × {width} × {height} {extension}",
           f"{median([r[0] for r in ours]):.3f} s", f"{median([r[1] for r in ours]):.3f} s",
           f"{max(r[2] for r in ours) / 1024:.1f} MiB"]
    for tool in order[1:]:
        theirs = results[tool]
        wall = median([a[0] / b[0] for a, b in zip(ours, theirs)])
        cpu = median([a[1] / b[1] for a, b in zip(ours, theirs)])
        row.append(f"{wall:.2f} ({cpu:.2f}) {max(r[2] for r in theirs) / 1024:.0f} MiB")
    row.append("equal" if problem is None else f"**{problem}**")
    row.append(f"{load_before[0]:.1f}–{load_after[0]:.1f}")
    print("| " + " | ".join(row) + " |", flush=True)
    return problem is None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--workloads", default=",".join(WORKLOADS))
    parser.add_argument("--scratch", default="/tmp/rgb565pack_peers_bench")
    parser.add_argument("--huge-count", type=int, default=1)
    parser.add_argument("--cpus", default=None)
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        system = "/usr/bin/python3"  # Debian's, with python3-numpy and python3-pil
        if os.path.realpath(sys.executable) != os.path.realpath(system) and \
                os.path.exists(system):
            os.execv(system, [system] + sys.argv)
        print("needs numpy and Pillow")
        return 77
    pack = os.path.abspath(os.path.join(args.bin, "rgb565pack"))
    tools = ["rgb565pack", "pillow"] + [t for t, program in (("ffmpeg", "ffmpeg"),
                                                             ("magick", "mogrify"))
                                        if shutil.which(program)]
    scratch = os.path.abspath(args.scratch)
    if args.smoke:
        scratch = tempfile.mkdtemp(prefix="rgb565pack_peers_smoke_")
    workloads = list(WORKLOADS) if args.smoke else args.workloads.split(",")
    if not args.smoke:
        where = f"processors {args.cpus} of {os.cpu_count()}" if args.cpus else \
            f"{os.cpu_count()} processors"
        print(f"{where}; load {os.getloadavg()[0]:.2f} at the start; "
              f"medians of {args.runs} rounds, the order rotated every round")
        print("| workload | pictures | rgb565pack wall | CPU | peak | " +
              " | ".join(f"/{t} wall (CPU) peak" for t in tools[1:]) +
              " | pixels vs Pillow | load |")
        print("|" + "---|" * (len(tools) + 6))
    ok = True
    for name in workloads:
        ok &= bench_workload(name, os.path.join(scratch, name), pack, tools, args.runs,
                             args.smoke, args.huge_count, args.cpus)
    if args.smoke:
        shutil.rmtree(scratch, ignore_errors=True)
    else:
        print(f"load {os.getloadavg()[0]:.2f} at the end")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
