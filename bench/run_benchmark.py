#!/usr/bin/env python3
"""Times rgb565pack against what a user would otherwise run, on workloads that
bench/make_workload makes, and checks that every converter writes the same bytes.

    run_benchmark.py --build BUILD_DIR [--work DIR] [--runs N] [--workloads LIST]
    run_benchmark.py --build BUILD_DIR --smoke

The first peer is the floor, bench/copy_floor: rgb565pack's own reads and
writes without the conversion; pack/floor is printed first. Each workload gets
a warm-up round, then N rounds; a round runs every command
once, one after another, starting one command further on each round, so that
all of them see the same machine state and follow each other equally often. It
prints each command's median wall-clock time and peak resident memory, and the
ratio of rgb565pack's median to each peer's. Then it compares the peak memory of
a run over a picture that claims 65535 x 65535 with one over 16 x 16 pictures.

--smoke makes a small workload, checks that the outputs are equal and times
nothing. The exit status is 1 when outputs differ, or a command fails.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FFMPEG_FILTER = "scale=sws_dither=none:flags=neighbor+bitexact,format=rgb565le"
TARGETS = {"cat": 0.8, "ffmpeg": 0.5, "pillow": 0.25}  # rgb565pack / peer, panel workload


def run(command, cwd, expect=0):
    """Runs a command; returns its wall-clock seconds. posix_spawn keeps the
    launcher's own cost to a minimum."""
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
               (os.POSIX_SPAWN_CLOSE, devnull)]
    program = shutil.which(command[0])
    here = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(program, command, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        seconds = time.perf_counter() - start
    finally:
        os.chdir(here)
        os.close(devnull)
    code = os.waitstatus_to_exitcode(status)
    if code != expect:
        sys.exit("%s ended with %d, not %d" % (command[0], code, expect))
    return seconds


def peak_memory_kib(command, cwd):
    """One more run, under /usr/bin/time, for the peak resident memory. (A child
    forked from Python would start with Python's own peak.)"""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + command,
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def same_bytes(path_a, path_b):
    with open(path_a, "rb") as a, open(path_b, "rb") as b:
        while True:
            block_a, block_b = a.read(1 << 20), b.read(1 << 20)
            if block_a != block_b:
                return False
            if not block_a:
                return True


class Command:
    def __init__(self, name, argv, expect=0):
        self.name, self.argv, self.expect = name, argv, expect
        self.seconds = []

    def once(self, cwd):
        return run(self.argv, cwd, self.expect)


def commands_for(work, pack):
    os.makedirs(os.path.join(work, "PILLOW_DATA"), exist_ok=True)
    os.makedirs(os.path.join(work, "FLOOR_DATA"), exist_ok=True)
    return [
        Command("rgb565pack", [pack], expect=1),
        # The floor: exactly rgb565pack's reads and writes, without the conversion.
        Command("floor", [os.path.join(os.path.dirname(pack), "copy_floor"), "FLOOR_DATA"]),
        # The kernel's own copy. "1<>" writes over cat.out without emptying it first, as
        # rgb565pack does with BMPDATA.BIN: freeing and allocating the blocks of a
        # large file again costs more than writing it, on either side.
        Command("cat", ["sh", "-c", "exec cat BMP_FILE/*.bmp 1<> cat.out"]),
        Command("ffmpeg", ["ffmpeg", "-loglevel", "error", "-y", "-i", "BMP_FILE/%03d.bmp",
                           "-vf", FFMPEG_FILTER, "-f", "rawvideo", "ffmpeg.out"]),
        Command("pillow", ["/usr/bin/python3", os.path.join(HERE, "pillow_peer.py"),
                           "PILLOW_DATA"]),
    ]


def check_outputs(work, commands):
    for command in commands:
        command.once(work)
    data = os.path.join(work, "BMP_DATA", "BMPDATA.BIN")
    table = os.path.join(work, "BMP_DATA", "TABLE.BIN")
    if os.path.getsize(os.path.join(work, "FLOOR_DATA", "BMPDATA.BIN")) != os.path.getsize(data):
        print("MISMATCH: the floor wrote another length than rgb565pack")
        return False
    checks = [("ffmpeg", "ffmpeg.out", data),
              ("pillow", "PILLOW_DATA/BMPDATA.BIN", data),
              ("pillow", "PILLOW_DATA/TABLE.BIN", table)]
    ok = True
    for peer, output, reference in checks:
        if not same_bytes(os.path.join(work, output), reference):
            print("MISMATCH: %s's %s differs from rgb565pack's" % (peer, output))
            ok = False
    return ok


def time_workload(name, work, commands, runs):
    for round_number in range(runs + 1):  # round 0 is the warm-up
        start = round_number % len(commands)
        for command in commands[start:] + commands[:start]:
            seconds = command.once(work)
            if round_number > 0:
                command.seconds.append(seconds)
    pack = statistics.median(commands[0].seconds)
    print("\n%s (%d runs each, medians): pack/floor %.3f"
          % (name, runs, pack / statistics.median(commands[1].seconds)))
    print("  %-11s %9s %9s %10s  %s" % ("command", "seconds", "peak MiB", "pack/peer", "target"))
    for command in commands:
        median = statistics.median(command.seconds)
        ratio = "" if command is commands[0] else "%.3f" % (pack / median)
        target = ""
        if name == "panel" and command.name in TARGETS:
            met = pack / median <= TARGETS[command.name]
            target = "<= %.2f %s" % (TARGETS[command.name], "met" if met else "MISSED")
        peak = peak_memory_kib(command.argv, work) / 1024
        print("  %-11s %9.4f %9.1f %10s  %s" % (command.name, median, peak, ratio, target))


# The pictures' size in each workload whose previews are timed.
UNPACK_SIZES = {"panel": "480x320", "large": "8192x8192"}
UNPACK_TARGET = 0.3  # rgb565unpack / ffmpeg


def time_unpack(name, work, unpack, runs):
    """Times rgb565unpack (every preview and the contact sheet) beside ffmpeg
    writing the same BMP files from BMPDATA.BIN, in the same rounds."""
    os.makedirs(os.path.join(work, "FFMPEG_PREVIEW"), exist_ok=True)
    commands = [
        Command("rgb565unpack", [unpack]),
        Command("ffmpeg", ["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                           "rgb565le", "-s", UNPACK_SIZES[name], "-i", "BMP_DATA/BMPDATA.BIN",
                           "-pix_fmt", "bgr24", "-f", "image2", "-start_number", "0",
                           "FFMPEG_PREVIEW/%03d.bmp"]),
    ]
    for round_number in range(runs + 1):  # round 0 is the warm-up
        for command in commands if round_number % 2 else commands[::-1]:
            seconds = command.once(work)
            if round_number > 0:
                command.seconds.append(seconds)
    unpacked, ffmpeg = (statistics.median(c.seconds) for c in commands)
    ratio = unpacked / ffmpeg
    print("\n%s previews (%d runs each, medians): unpack/ffmpeg %.3f (target <= %.2f: %s)"
          % (name, runs, ratio, UNPACK_TARGET, "met" if ratio <= UNPACK_TARGET else "MISSED"))
    for command in commands:
        peak = peak_memory_kib(command.argv, work) / 1024
        print("  %-13s %9.4f s %9.1f peak MiB" % (command.name, statistics.median(command.seconds),
                                                   peak))


def memory_check(build, work_root, pack):
    claim = os.path.join(work_root, "claim")
    subprocess.run([os.path.join(build, "make_workload"), "claim", claim], check=True)
    small = os.path.join(work_root, "small")
    subprocess.run([os.path.join(build, "make_workload"), "tiny", small], check=True)
    seconds = run([pack], claim, expect=1)
    claim_kib = peak_memory_kib([pack], claim)
    small_kib = peak_memory_kib([pack], small)
    difference = (claim_kib - small_kib) / 1024
    print("\npeak memory, one run: 65535 x 8192 claimed: %.2f MiB (%.1f s); 16 x 16 series: "
          "%.2f MiB; difference %.2f MiB (target: within 1 MiB, below 8 MiB: %s)"
          % (claim_kib / 1024, seconds, small_kib / 1024, difference,
             "met" if abs(difference) <= 1 and claim_kib < 8 * 1024 else "MISSED"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder with rgb565pack")
    parser.add_argument("--work", default=None, help="where the workloads go")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--workloads", default="panel,tiny,large")
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    pack = os.path.join(build, "rgb565pack")
    work_root = os.path.abspath(args.work or os.path.join(build, "bench"))
    workloads = ["smoke"] if args.smoke else args.workloads.split(",")
    ok = True
    for name in workloads:
        work = os.path.join(work_root, name)
        subprocess.run([os.path.join(build, "make_workload"), name, work], check=True)
        commands = commands_for(work, pack)
        if not check_outputs(work, commands):
            ok = False
            continue
        print("%s: ffmpeg and pillow wrote the same bytes as rgb565pack" % name)
        if not args.smoke:
            time_workload(name, work, commands, args.runs)
            if name in UNPACK_SIZES:
                time_unpack(name, work, os.path.join(build, "rgb565unpack"), args.runs)
    if not args.smoke:
        memory_check(build, work_root, pack)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
