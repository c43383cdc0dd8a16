#!/usr/bin/env python3
"""The commit under fire, measured by hand (not a test): what a pair looks like
after rgb565pack is stopped at a random moment, and after runs that overlap.

  commit_kill_loop.py --bin BUILD_DIR [--runs 150] [--signal KILL|INT|TERM|HUP]
                      [--overlap 40] [--scratch DIR]

Two series of the same total length (150 pictures of 480 x 320, and of 320 x
480, from make_workload) are packed in turn in one working directory: the old
pair is one, the new pair the other. Each round packs the old series, starts
rgb565pack on the new one, sends the signal at a random moment within a run's
time, and sorts what is left:
  old        the old pair, which rgb565unpack --check takes;
  new        the new pair, which it takes;
  refused    a pair that --check refuses (an interrupted replace, or lengths
             that no longer agree);
  MIXED      a pair that --check takes and that is neither: the fault;
and then checks that the next run leaves the new pair whole. For SIGINT,
SIGTERM and SIGHUP it also checks that the way the run ended tells which pair
is there: death by the signal with the old pair, status 1 with the new.
With --overlap N, N pairs of runs start at once on one BMP_DATA (two working
directories whose BMP_DATA is one folder): each must end with status 1, with
no message but "waiting for another rgb565pack", and leave one pair, whole.
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def digest(folder):
    h = hashlib.sha256()
    for name in ("TABLE.BIN", "BMPDATA.BIN"):
        try:
            with open(os.path.join(folder, name), "rb") as f:
                h.update(f.read())
        except FileNotFoundError:
            h.update(b"missing")
        h.update(b"|")
    return h.hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the build folder with the programs")
    parser.add_argument("--runs", type=int, default=150)
    parser.add_argument("--signal", default="KILL")
    parser.add_argument("--overlap", type=int, default=0)
    parser.add_argument("--scratch", default=None)
    parser.add_argument("--make-workload", default=None)
    args = parser.parse_args()
    pack = os.path.abspath(os.path.join(args.bin, "rgb565pack"))
    unpack = os.path.abspath(os.path.join(args.bin, "rgb565unpack"))
    make = os.path.abspath(args.make_workload or os.path.join(args.bin, "make_workload"))
    scratch = os.path.abspath(args.scratch or tempfile.mkdtemp(prefix="commit_kill_"))
    sig = getattr(signal, "SIG" + args.signal)

    series = {}
    for kind in ("landscape", "portrait"):
        folder = os.path.join(scratch, kind)
        if not os.path.isdir(os.path.join(folder, "BMP_FILE")):
            subprocess.run([make, kind, folder], check=True)
        series[kind] = os.path.join(folder, "BMP_FILE")
    work = os.path.join(scratch, "work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "BMP_DATA"))

    # The series in use is the folder BMP_FILE; the other waits beside it.
    for kind in series:
        shutil.copytree(series[kind], os.path.join(work, kind))
    in_use = [None]

    def use(kind):
        if in_use[0] == kind:
            return
        if in_use[0] is not None:
            os.rename(os.path.join(work, "BMP_FILE"), os.path.join(work, in_use[0]))
        os.rename(os.path.join(work, kind), os.path.join(work, "BMP_FILE"))
        in_use[0] = kind

    def run_pack():
        return subprocess.run([pack], cwd=work, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE).returncode

    def check():
        return subprocess.run([unpack, "--check"], cwd=work, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode

    data = os.path.join(work, "BMP_DATA")
    use("portrait")
    run_pack()
    new = digest(data)
    use("landscape")
    start = time.monotonic()
    run_pack()
    took = time.monotonic() - start
    old = digest(data)

    counts = {"old": 0, "new": 0, "refused": 0, "MIXED": 0}
    wrong_status = 0
    next_not_whole = 0
    for _ in range(args.runs):
        use("landscape")
        run_pack()
        use("portrait")
        process = subprocess.Popen([pack], cwd=work, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0, took * 1.2))
        process.send_signal(sig)
        status = process.wait()
        state = digest(data)
        checked = check()
        if checked != 0:
            kind = "refused"
        elif state == old:
            kind = "old"
        elif state == new:
            kind = "new"
        else:
            kind = "MIXED"
        counts[kind] += 1
        if sig != signal.SIGKILL:
            # Death by the signal: the old pair; status 1: the new one.
            if (status == -sig and kind != "old") or (status == 1 and kind != "new"):
                wrong_status += 1
        run_pack()
        if digest(data) != new or check() != 0:
            next_not_whole += 1
    print(f"{args.runs} runs stopped by SIG{args.signal} within {took:.2f} s: " +
          ", ".join(f"{k} {v}" for k, v in counts.items()) +
          f"; next run not whole {next_not_whole}" +
          (f"; status not telling the pair {wrong_status}" if sig != signal.SIGKILL else ""))

    if args.overlap:
        other = os.path.join(scratch, "work2")
        shutil.rmtree(other, ignore_errors=True)
        os.makedirs(other)
        shutil.copytree(series["landscape"], os.path.join(other, "BMP_FILE"))
        os.symlink(data, os.path.join(other, "BMP_DATA"))
        mixed = bad_status = false_messages = 0
        for _ in range(args.overlap):
            use("portrait")
            first = subprocess.Popen([pack], cwd=work, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
            time.sleep(random.uniform(0, took / 4))
            second = subprocess.Popen([pack], cwd=other, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
            for p in (first, second):
                _, err = p.communicate()
                if p.returncode != 1:
                    bad_status += 1
                for line in err.splitlines():
                    if "waiting for another rgb565pack" not in line:
                        false_messages += 1
            state = digest(data)
            if state not in (old, new) or check() != 0:
                mixed += 1
        print(f"{args.overlap} overlapping pairs of runs: mixed or refused {mixed}, "
              f"status not 1 {bad_status}, other messages {false_messages}")
    return 0 if counts["MIXED"] == 0 and next_not_whole == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
