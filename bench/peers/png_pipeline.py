#!/usr/bin/env python3
"""Whole processes from a 12-megapixel JPEG to a PNG: `corvala-cli run OP in.jpg out.png` beside a
Python script that does the same with OpenCV (imread, the nearest call, imwrite), for invert and
median, on every core; then a batch of 100 JPEGs of the photographs to PNG with median,
`corvala-cli batch` beside the same script over a process pool. Times with hyperfine when it is
installed, else by running each command repeatedly; prints the mean times, the ratio Corvala /
OpenCV and the file sizes (images per second for the batch).

usage: png_pipeline.py CORVALA_CLI [--runs N] [--photos DIR]
Skips, with a note and exit status 0, when OpenCV-Python or the photographs are missing."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PHOTOS = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "testdata", "photos"))

OPENCV_SCRIPT = """
import sys, cv2
op, source, target = sys.argv[1:4]
image = cv2.imread(source, cv2.IMREAD_COLOR)
result = cv2.bitwise_not(image) if op == "invert" else cv2.medianBlur(image, 3)
if not cv2.imwrite(target, result):
    sys.exit("cannot write " + target)
"""

OPENCV_POOL_SCRIPT = """
import os, sys, cv2
from multiprocessing import Pool
def one(names):
    source, target = names
    cv2.setNumThreads(1)
    if not cv2.imwrite(target, cv2.medianBlur(cv2.imread(source, cv2.IMREAD_COLOR), 3)):
        sys.exit("cannot write " + target)
if __name__ == "__main__":
    folder, out = sys.argv[1:3]
    jobs = [(os.path.join(folder, n), os.path.join(out, n[:-4] + ".png")) for n in sorted(os.listdir(folder))]
    with Pool(os.cpu_count()) as pool:
        pool.map(one, jobs)
"""
BATCH_SIZE = 100


def make_mosaic(cv2, photos_dir, width, height):
    """The photographs side by side, row after row, cut at the edges (as the C++ benchmarks do)."""
    import numpy as np
    names = sorted(n for n in os.listdir(photos_dir) if n.endswith(".bmp"))
    photos = [cv2.imread(os.path.join(photos_dir, n), cv2.IMREAD_COLOR) for n in names]
    photos = [p for p in photos if p is not None]
    if not photos:
        return None
    mosaic = np.zeros((height, width, 3), np.uint8)
    x = y = row_height = i = 0
    while y < height:
        photo = photos[i % len(photos)]
        i += 1
        h, w = min(photo.shape[0], height - y), min(photo.shape[1], width - x)
        mosaic[y:y + h, x:x + w] = photo[:h, :w]
        row_height = max(row_height, photo.shape[0])
        x += photo.shape[1]
        if x >= width:
            x, y, row_height = 0, y + row_height, 0
    return mosaic


def time_with_hyperfine(commands, runs, folder):
    report = os.path.join(folder, "hyperfine.json")
    subprocess.run(["hyperfine", "--warmup", "1", "--runs", str(runs), "--style", "basic", "--export-json", report]
                   + commands, check=True, stdout=subprocess.DEVNULL)
    with open(report) as f:
        return [r["mean"] for r in json.load(f)["results"]]


def time_by_repeating(commands, runs):
    means = []
    for command in commands:
        subprocess.run(command, shell=True, check=True)  # warm-up
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run(command, shell=True, check=True)
            times.append(time.perf_counter() - start)
        means.append(statistics.mean(times))
    return means


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cli", help="the corvala-cli program to time")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--photos", default=DEFAULT_PHOTOS)
    args = parser.parse_args()
    try:
        import cv2
    except ImportError:
        print("skipped: this Python has no OpenCV (Debian: python3-opencv)")
        return 0
    if not os.path.isdir(args.photos):
        print("skipped: no photographs in " + args.photos)
        return 0
    with tempfile.TemporaryDirectory() as folder:
        mosaic = make_mosaic(cv2, args.photos, 4000, 3000)
        if mosaic is None:
            print("skipped: no photographs in " + args.photos)
            return 0
        source = os.path.join(folder, "photo.jpg")
        cv2.imwrite(source, mosaic, [cv2.IMWRITE_JPEG_QUALITY, 95])
        script = os.path.join(folder, "opencv_op.py")
        with open(script, "w") as f:
            f.write(OPENCV_SCRIPT)
        tool = "hyperfine" if shutil.which("hyperfine") else "repeated runs"
        print(f"12 MP JPEG -> PNG, whole process, {args.runs} runs each, timed by {tool}, load {os.getloadavg()[0]:.1f}")
        print(f"{'op':8} {'Corvala s':>10} {'OpenCV s':>10} {'ratio':>7} {'Corvala bytes':>14} {'OpenCV bytes':>13}")
        for op in ("invert", "median"):
            ours, theirs = os.path.join(folder, "corvala.png"), os.path.join(folder, "opencv.png")
            commands = [f"{args.cli} run {op} {source} {ours}", f"{sys.executable} {script} {op} {source} {theirs}"]
            if tool == "hyperfine":
                means = time_with_hyperfine(commands, args.runs, folder)
            else:
                means = time_by_repeating(commands, args.runs)
            print(f"{op:8} {means[0]:10.3f} {means[1]:10.3f} {means[0] / means[1]:7.2f} "
                  f"{os.path.getsize(ours):14d} {os.path.getsize(theirs):13d}")
        time_batch(cv2, args, folder, tool)
    return 0


def time_batch(cv2, args, folder, tool):
    """100 JPEGs of the photographs (each one in turn) to PNG with median, every core busy."""
    inputs, ours, theirs = (os.path.join(folder, n) for n in ("batch", "batch-corvala", "batch-opencv"))
    for d in (inputs, ours, theirs):
        os.makedirs(d)
    names = sorted(n for n in os.listdir(args.photos) if n.endswith(".bmp"))
    for i in range(BATCH_SIZE):
        photo = cv2.imread(os.path.join(args.photos, names[i % len(names)]), cv2.IMREAD_COLOR)
        cv2.imwrite(os.path.join(inputs, f"photo{i:03d}.jpg"), photo, [cv2.IMWRITE_JPEG_QUALITY, 95])
    script = os.path.join(folder, "opencv_pool.py")
    with open(script, "w") as f:
        f.write(OPENCV_POOL_SCRIPT)
    commands = [f"{args.cli} batch median {inputs} -o {ours} --format png --overwrite",
                f"{sys.executable} {script} {inputs} {theirs}"]
    means = time_with_hyperfine(commands, args.runs, folder) if tool == "hyperfine" else time_by_repeating(commands, args.runs)
    size = lambda d: sum(os.path.getsize(os.path.join(d, n)) for n in os.listdir(d))
    print(f"\nbatch of {BATCH_SIZE} JPEGs of the photographs -> PNG, median, every core")
    print(f"{'':8} {'Corvala/s':>10} {'OpenCV/s':>10} {'ratio':>7} {'Corvala bytes':>14} {'OpenCV bytes':>13}")
    print(f"{'images':8} {BATCH_SIZE / means[0]:10.1f} {BATCH_SIZE / means[1]:10.1f} {means[0] / means[1]:7.2f} "
          f"{size(ours):14d} {size(theirs):13d}")


if __name__ == "__main__":
    sys.exit(main())
